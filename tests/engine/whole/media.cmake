# The tests of the media family of validators.
set(WHOLE_MEDIA_TESTS
  media_validators_test.cpp
  msb_first_crc_test.cpp
  riff_end_test.cpp
  iso_media_end_test.cpp
  matroska_end_test.cpp
  mp3_end_test.cpp
  flac_end_test.cpp
  au_end_test.cpp
  aiff_end_test.cpp
  ogg_end_test.cpp
  rar_end_test.cpp
  pe_end_test.cpp
  sqlite_end_test.cpp
  font_end_test.cpp
)
