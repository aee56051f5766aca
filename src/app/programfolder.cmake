# Lays out the program folder ${CB_APP_DIR}: the executables land there by themselves; this adds
# the settings file, the default library, the board pictures, the help file, the default
# Voltaris game file and export/.
# The template crownb2t.db is made by cb_template (src/tools/maketemplate).

# The board pictures, drawn by our own generator (src/tools/boardpictures).

set(cb_picture_files emptygry.bmp emptygrn.bmp rmc.bmp rkc.bmp rmm.bmp rkm.bmp wm.bmp wk.bmp)
list(TRANSFORM cb_picture_files PREPEND ${CB_APP_DIR}/ OUTPUT_VARIABLE cb_picture_paths)
add_custom_command(
  OUTPUT ${cb_picture_paths}
  COMMAND cb_boardpictures ${CB_APP_DIR}
  DEPENDS cb_boardpictures
  COMMENT "Drawing the board pictures"
  VERBATIM)

add_custom_command(
  OUTPUT ${CB_APP_DIR}/crownb2.html
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/help/crownb2.html ${CB_APP_DIR}/crownb2.html
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/help/crownb2.html
  COMMENT "Copying the help file"
  VERBATIM)

# The default Voltaris game file, whose bytes 41 to 205 every Voltaris game file written takes
# as its settings block: our own, a game file of no moves (40 bytes) and a settings block of
# 165 zero bytes.
add_custom_command(
  OUTPUT ${CB_APP_DIR}/vlt95def.gam
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/vlt95def.gam ${CB_APP_DIR}/vlt95def.gam
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/vlt95def.gam
  COMMENT "Copying the default Voltaris game file"
  VERBATIM)

add_custom_target(cb_program_folder ALL
  DEPENDS ${cb_picture_paths} ${CB_APP_DIR}/crownb2.html ${CB_APP_DIR}/vlt95def.gam
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CB_APP_DIR}/export
  # The settings file and the default library are the user's once they exist.
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/crownb2.ini -DTARGET=${CB_APP_DIR}/crownb2.ini
          -P ${CMAKE_CURRENT_SOURCE_DIR}/copyifmissing.cmake
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CB_APP_DIR}/crownb2t.db -DTARGET=${CB_APP_DIR}/crownb2.db
          -P ${CMAKE_CURRENT_SOURCE_DIR}/copyifmissing.cmake
  COMMENT "Laying out the program folder ${CB_APP_DIR}"
  VERBATIM)
add_dependencies(cb_program_folder cb_template)
add_dependencies(cb_program_folder cb_checkerfont)

# What the program only reads, installed into the installation folder (share/crownbook): the
# files laid out above and the template. The user's files are not installed from here: their
# shipped forms (the settings file from its source, the default library as a copy of the
# template) are copied into the user's own program folder on the first start. A file the build
# adds to the program folder for reading joins this list (the font installs itself,
# src/tools/checkerfont).
set(cb_installed_files ${cb_picture_paths} ${CB_APP_DIR}/crownb2.html ${CB_APP_DIR}/vlt95def.gam ${CB_APP_DIR}/crownb2t.db)
install(FILES ${cb_installed_files} ${CMAKE_CURRENT_SOURCE_DIR}/crownb2.ini DESTINATION ${CB_INSTALL_DATA_DIR})
