# The media family of validators.
set(WHOLE_MEDIA_SOURCES
  media_validators.cpp
  riff_end.cpp
  iso_media_end.cpp
  matroska_end.cpp
  mp3_end.cpp
  flac_frame.cpp
  flac_end.cpp
  au_end.cpp
  aiff_end.cpp
  ogg_end.cpp
  rar_end.cpp
  pe_end.cpp
  sqlite_end.cpp
  sfnt_end.cpp
  woff_end.cpp
)
