cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes a header of a higher layer or of another folder of its own
# layer, or when a target below cb_ui includes a Qt Widgets or Qt Charts header.
#   cmake -DSOURCE_DIR=<repo>/src -DWIDGET_HEADER_DIRS=<dir;dir> -P checklayers.cmake
#
# Layers, lowest first; folders of one line (apart by "|") stand side by side: each includes only its own
# headers and those of the lines below, never another folder of its line. Within cb_ui the
# window families have an order of their own (src/ui/CMakeLists.txt).
set(layers
  "common"
  "board"
  "game"
  "formats"
  "program"
  "engine"
  "library"
  "exchange|search|stats"
  "publish"
  "ui/common"
  "ui/lists"
  "ui/game"
  "ui/import|ui/search|ui/stats|ui/maintenance"
  "ui/main"
  "cli|app|tools/maketemplate|tools/boardpictures|tools/appicon")
# Folders that may use widgets.
set(widget_folders ui/common ui/lists ui/game ui/import ui/search ui/stats ui/maintenance ui/main app
    tools/boardpictures)
# The board-picture tool draws with the program's own drawing (ui/common/boardpictures), which
# needs QtGui only.
set(exceptions "tools/boardpictures:boardpictures.h")

set(rank 0)
foreach(level IN LISTS layers)
  string(REPLACE "|" ";" folders "${level}")
  foreach(folder IN LISTS folders)
    set(rank_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

# Which folder each header of ours lives in.
file(GLOB_RECURSE headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h)
foreach(h IN LISTS headers)
  get_filename_component(dir ${h} DIRECTORY)
  get_filename_component(name ${h} NAME)
  set(home_${name} ${dir})
endforeach()

set(widget_names "")
string(REPLACE "|" ";" WIDGET_HEADER_DIRS "${WIDGET_HEADER_DIRS}")
foreach(dir IN LISTS WIDGET_HEADER_DIRS)
  if(IS_DIRECTORY ${dir})
    file(GLOB names RELATIVE ${dir} ${dir}/*)
    list(APPEND widget_names ${names})
  endif()
endforeach()

set(problems "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(src IN LISTS sources)
  get_filename_component(dir ${src} DIRECTORY)
  if(NOT DEFINED rank_${dir})
    list(APPEND problems "${src}: the folder ${dir} is in no layer (tests/layers/checklayers.cmake)")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(line MATCHES "include[ \t]*\"([^\"]+)\"")
      get_filename_component(name ${CMAKE_MATCH_1} NAME)
      if(DEFINED home_${name} AND NOT "${dir}:${name}" IN_LIST exceptions)
        set(home ${home_${name}})
        if(rank_${home} GREATER rank_${dir})
          list(APPEND problems "${src} includes ${name} of the higher layer ${home}")
        elseif(rank_${home} EQUAL rank_${dir} AND NOT home STREQUAL dir)
          list(APPEND problems "${src} includes ${name} of ${home}, which stands beside it")
        endif()
      endif()
    elseif(line MATCHES "include[ \t]*<([^>]+)>")
      set(header ${CMAKE_MATCH_1})
      if(NOT dir IN_LIST widget_folders)
        get_filename_component(name ${header} NAME)
        if(header MATCHES "^(QtWidgets|QtCharts)/" OR (NOT header MATCHES "/" AND name IN_LIST widget_names))
          list(APPEND problems "${src} includes the widget header <${header}> below cb_ui")
        endif()
      endif()
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Layer rules broken:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "Layer rules hold over ${count} source files.")
