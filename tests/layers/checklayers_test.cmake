cmake_minimum_required(VERSION 3.25)
# Shows that the layer check fails where it must: each case lays out a small source tree in the
# folders of the real layers, runs checklayers.cmake over it and compares the outcome with the
# one expected (a broken rule fails with its own line; a tree that keeps the rules passes).
#   cmake -DCHECK=<repo>/tests/layers/checklayers.cmake -DWORK=<empty folder> -P checklayers_test.cmake

# Each case: its name, whether the check must fail, the line it must print, then the files of
# its tree as "path=text" (the text one include line).
set(cases
  "upward-include|FAIL|engine/database.cpp includes gamestorage.h of the higher layer library|engine/database.cpp=#include \"gamestorage.h\"|library/gamestorage.h=// storage"
  "exchange-header-in-library|FAIL|library/gamewriter.cpp includes gameexport.h of the higher layer exchange|library/gamewriter.cpp=#include \"gameexport.h\"|exchange/gameexport.h=// export"
  "window-header-in-engine|FAIL|engine/database.h includes mainmenus.h of the higher layer ui/common|engine/database.h=#include \"mainmenus.h\"|ui/common/mainmenus.h=// menus"
  "beside-in-one-layer|FAIL|search/scans.cpp includes pdnreadahead.h of exchange, which stands beside it|search/scans.cpp=#include \"pdnreadahead.h\"|exchange/pdnreadahead.h=// read-ahead"
  "widgets-below-ui|FAIL|library/gamesquery.cpp includes the widget header <QtWidgets/QTableView> below cb_ui|library/gamesquery.cpp=#include <QtWidgets/QTableView>"
  "folder-in-no-layer|FAIL|db/database.cpp: the folder db is in no layer|db/database.cpp=// old folder"
  "downward-includes|PASS|Layer rules hold over 4 source files|exchange/libraryimport.cpp=#include \"gamestorage.h\"|library/gamestorage.cpp=#include \"database.h\"|engine/database.h=#include \"boardtypes.h\"|board/boardtypes.h=#include <cstdint>")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(POP_FRONT parts name expected line)
  set(tree ${WORK}/${name})
  file(REMOVE_RECURSE ${tree})
  foreach(file IN LISTS parts)
    string(FIND "${file}" "=" at)
    string(SUBSTRING "${file}" 0 ${at} path)
    math(EXPR from "${at} + 1")
    string(SUBSTRING "${file}" ${from} -1 text)
    file(WRITE ${tree}/${path} "${text}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(said "${out}${err}")
  if(expected STREQUAL "FAIL" AND result EQUAL 0)
    list(APPEND failures "${name}: the check passed, but must fail")
  elseif(expected STREQUAL "PASS" AND NOT result EQUAL 0)
    list(APPEND failures "${name}: the check failed, but must pass:\n${said}")
  else()
    string(FIND "${said}" "${line}" found)
    if(found EQUAL -1)
      list(APPEND failures "${name}: the check did not say \"${line}\" but:\n${said}")
    endif()
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH cases count)
message(STATUS "The layer check judged all ${count} trees as expected.")
