# The release artefacts: on Linux the manual pages and the Debian package, in
# the Windows cross build the portable ZIP and the installer.
# scripts/package.sh makes them all into dist/.
set(REKUPER_PACKAGE_DIR ${PROJECT_BINARY_DIR}/packages CACHE PATH "Folder that the packages are written to")

# Compresses the file SOURCE into SOURCE.gz, without name and time, so that
# the same text always gives the same bytes.
function(rekuper_gzip source)
  add_custom_command(OUTPUT ${source}.gz
                     COMMAND gzip -9 -n -k -f ${source}
                     DEPENDS ${source}
                     COMMENT "Compressing ${source}"
                     VERBATIM)
endfunction()

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_packages.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/man_pages.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/debian_package.cmake)
endif()
