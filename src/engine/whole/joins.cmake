# Heads and pieces of one file put back together where the format proves it.
set(WHOLE_JOIN_SOURCES
  join_matcher.cpp
  join_ogg.cpp
  join_flac.cpp
  join_pdf.cpp
  join_pdf_stream.cpp
  pdf_xref_stream.cpp
  join_jpeg.cpp
  jpeg_entropy.cpp
  jpeg_progressive.cpp
  join_mp3.cpp
  join_mp4.cpp
  join_proofs.cpp
  png_image_data.cpp
  zip_members.cpp
)
