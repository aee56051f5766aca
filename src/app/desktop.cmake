# What a desktop needs to show and start the installed program: its menu entry, its icon in the
# usual sizes (drawn by cb_appicon, src/tools/appicon), the file type of PDN files that it opens
# (Exec=crownbook %f), and the software centre's description. The identifier names them all.
set(CB_APP_ID org.crownbook.Crownbook)
set(cb_desktop_dir ${CMAKE_BINARY_DIR}/desktop)
set(cb_icon_sizes 16 22 24 32 48 64 128 256)

set(cb_icon_files ${cb_desktop_dir}/crownbook.svg)
foreach(size IN LISTS cb_icon_sizes)
  list(APPEND cb_icon_files ${cb_desktop_dir}/crownbook-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${cb_icon_files}
  COMMAND cb_appicon ${cb_desktop_dir}
  DEPENDS cb_appicon
  COMMENT "Drawing the program's icons"
  VERBATIM)
add_custom_target(cb_appicons ALL DEPENDS ${cb_icon_files})

# The release date of the AppStream description: today, or SOURCE_DATE_EPOCH's day.
string(TIMESTAMP CB_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(desktop/${CB_APP_ID}.metainfo.xml.in ${cb_desktop_dir}/${CB_APP_ID}.metainfo.xml @ONLY)

install(TARGETS crownbook crownbook-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES desktop/${CB_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES desktop/${CB_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${CB_APP_ID}.xml)
install(FILES ${cb_desktop_dir}/${CB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${cb_desktop_dir}/crownbook.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${CB_APP_ID}.svg)
foreach(size IN LISTS cb_icon_sizes)
  install(FILES ${cb_desktop_dir}/crownbook-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${CB_APP_ID}.png)
endforeach()
target_compile_definitions(crownbook PRIVATE CB_APP_ID="${CB_APP_ID}")
