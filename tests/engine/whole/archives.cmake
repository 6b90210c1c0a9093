# The tests of the archive family of validators.
set(WHOLE_ARCHIVE_TESTS
  bzip2_end_test.cpp
  cab_end_test.cpp
  compound_end_test.cpp
  cpio_end_test.cpp
  deb_end_test.cpp
  gzip_end_test.cpp
  iso_end_test.cpp
  lz4_end_test.cpp
  lzma_end_test.cpp
  pdf_end_test.cpp
  sevenzip_end_test.cpp
  tar_end_test.cpp
  xz_end_test.cpp
  zip_end_test.cpp
  zstd_end_test.cpp
)

# The DEFLATE decoder is checked against zlib's encoder, where zlib is there
# (never in the program itself).
find_package(ZLIB QUIET)
if(ZLIB_FOUND)
  add_executable(whole_deflate_tests deflate_stream_test.cpp)
  target_link_libraries(whole_deflate_tests PRIVATE rekuper_whole rekuper_test_support ZLIB::ZLIB GTest::gtest_main)
  gtest_discover_tests(whole_deflate_tests DISCOVERY_TIMEOUT 60)
endif()
