# What the desktop files, the manual pages and the packages say about the
# product beside its version (project(VERSION) in the top CMakeLists.txt).

# The day this version was released: the metainfo's release, the changelog
# entry and the date of the manual pages.
set(REKUPER_RELEASE_DATE 2026-12-22)
set(REKUPER_HOMEPAGE "http://www.rekuper.example/")
set(REKUPER_CONTACT "kontakt@rekuper.example")

# The copyright year and holder, as LICENSE states them.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE rekuper_copyright_line REGEX "^Copyright \\(c\\) [0-9]+ " LIMIT_COUNT 1)
if(NOT rekuper_copyright_line MATCHES "^Copyright \\(c\\) ([0-9]+) (.+)$")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\"")
endif()
set(REKUPER_COPYRIGHT_YEAR ${CMAKE_MATCH_1})
set(REKUPER_MAKER "${CMAKE_MATCH_2}")
