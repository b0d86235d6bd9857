# The programs and what a desktop needs to offer the viewer: the launcher with the point-cloud
# types it opens, those types the shared MIME database lacks, the icon, and the manual page of
# stelvane-render, written from its --help by help2man.
include(GNUInstallDirs)

install(TARGETS stelvane stelvane-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/desktop/stelvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/stelvane-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME stelvane.xml)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/stelvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

find_program(STELVANE_HELP2MAN help2man)
if(STELVANE_HELP2MAN)
  set(render_man ${PROJECT_BINARY_DIR}/stelvane-render.1)
  add_custom_command(OUTPUT ${render_man}
    COMMAND ${STELVANE_HELP2MAN} --no-info --no-discard-stderr
            --name "draw Stelvane's anaglyph of a point cloud into PNG files"
            --output ${render_man} $<TARGET_FILE:stelvane-render>
    DEPENDS stelvane-render
    COMMENT "Writing the manual page of stelvane-render"
    VERBATIM)
  add_custom_target(stelvane_render_man ALL DEPENDS ${render_man})
  install(FILES ${render_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "help2man not found: the manual page of stelvane-render is not built")
endif()
