# The Debian package (cpack -G DEB, or the target "package"): the programs,
# the desktop files, the manual pages, usr/share/doc/rekuper/copyright in the
# machine-readable form and changelog.gz. Made from a Release build; CPack
# strips the programs and dpkg-shlibdeps finds the dependencies.
set(rekuper_debian_source ${PROJECT_SOURCE_DIR}/packaging/debian)
set(rekuper_debian_build ${PROJECT_BINARY_DIR}/debian)

# Day of the week by Zeller's congruence, for the changelog's date.
function(rekuper_rfc2822_date iso_date out)
  if(NOT iso_date MATCHES "^([0-9][0-9][0-9][0-9])-0*([1-9][0-9]?)-0*([1-9][0-9]?)$")
    message(FATAL_ERROR "Not a date YYYY-MM-DD: ${iso_date}")
  endif()
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  set(m ${month})
  set(y ${year})
  if(m LESS 3)
    math(EXPR m "${m} + 12")
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${day} + (13 * (${m} + 1)) / 5 + ${y} % 100 + (${y} % 100) / 4 + (${y} / 100) / 4 + 5 * (${y} / 100)) % 7")
  set(weekdays Sat Sun Mon Tue Wed Thu Fri)
  list(GET weekdays ${weekday} weekday_name)
  math(EXPR month_index "${month} - 1")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET months ${month_index} month_name)
  if(day LESS 10)
    set(day 0${day})
  endif()
  set(${out} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# copyright: the licence paragraphs of LICENSE (after its copyright line),
# each line indented by one blank and each empty line written " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE rekuper_license)
string(REGEX REPLACE "^.*\nCopyright \\(c\\) [^\n]*\n\n" "" rekuper_license "${rekuper_license}")
string(REGEX REPLACE "\n+$" "" rekuper_license "${rekuper_license}")
string(REGEX REPLACE "\n\n" "\n.\n" rekuper_license "${rekuper_license}")
string(REPLACE "\n" "\n " rekuper_license "${rekuper_license}")
set(REKUPER_LICENSE_PARAGRAPHS " ${rekuper_license}")
configure_file(${rekuper_debian_source}/copyright.in ${rekuper_debian_build}/copyright @ONLY)
install(FILES ${rekuper_debian_build}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# changelog.gz: its top entry is this version, released on the release date;
# when a new version is entered, the entry before it gets its literal
# version and date.
rekuper_rfc2822_date(${REKUPER_RELEASE_DATE} REKUPER_RELEASE_DATE_RFC2822)
configure_file(${rekuper_debian_source}/changelog.in ${rekuper_debian_build}/changelog @ONLY)
rekuper_gzip(${rekuper_debian_build}/changelog)
add_custom_target(debian_changelog ALL DEPENDS ${rekuper_debian_build}/changelog.gz)
install(FILES ${rekuper_debian_build}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rekuper)
set(CPACK_PACKAGE_VERSION ${REKUPER_VERSION})
set(CPACK_PACKAGE_VENDOR "${REKUPER_MAKER}")
set(CPACK_PACKAGE_CONTACT "${REKUPER_MAKER} <${REKUPER_CONTACT}>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${REKUPER_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "give lost-cluster files such as FILE0000.CHK back their file types")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${rekuper_debian_source}/description.txt)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_OUTPUT_FILE_PREFIX ${REKUPER_PACKAGE_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
