# The tests of putting heads and pieces of one file back together.
set(WHOLE_JOIN_TESTS
  join_source_test.cpp
  join_proofs_test.cpp
  join_matcher_test.cpp
  join_ogg_test.cpp
  join_flac_test.cpp
  join_pdf_test.cpp
  join_jpeg_test.cpp
  jpeg_entropy_test.cpp
  join_mp3_test.cpp
  join_mp4_test.cpp
)
