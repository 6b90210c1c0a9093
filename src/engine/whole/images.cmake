# The image family of validators.
set(WHOLE_IMAGE_SOURCES
  image_validators.cpp
  jpeg_end.cpp
  png_end.cpp
  gif_end.cpp
  bmp_end.cpp
  tiff_end.cpp
  icon_end.cpp
  pcx_end.cpp
)
