# The German manual pages rekuper-cli(1) and rekuper(1): doc/man/NAME.1.in
# with the version and the release date filled in (and for rekuper-cli the
# options list, doc/man/rekuper-cli-options.man), compressed, and installed
# both in man1, which every locale falls back to, and in de/man1.
set(rekuper_man_source ${PROJECT_SOURCE_DIR}/doc/man)
set(rekuper_man_build ${PROJECT_BINARY_DIR}/man)

file(READ ${rekuper_man_source}/rekuper-cli-options.man rekuper_cli_options)
string(CONFIGURE "${rekuper_cli_options}" REKUPER_CLI_OPTIONS @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rekuper_man_source}/rekuper-cli-options.man)

set(rekuper_man_pages rekuper-cli)
if(TARGET rekuper)
  list(APPEND rekuper_man_pages rekuper)
endif()

set(rekuper_man_outputs)
foreach(page IN LISTS rekuper_man_pages)
  configure_file(${rekuper_man_source}/${page}.1.in ${rekuper_man_build}/${page}.1 @ONLY)
  rekuper_gzip(${rekuper_man_build}/${page}.1)
  list(APPEND rekuper_man_outputs ${rekuper_man_build}/${page}.1.gz)
  foreach(folder man1 de/man1)
    install(FILES ${rekuper_man_build}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${folder})
  endforeach()
endforeach()
add_custom_target(man_pages ALL DEPENDS ${rekuper_man_outputs})
