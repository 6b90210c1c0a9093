# The tests of the image family of validators.
set(WHOLE_IMAGE_TESTS
  image_samples_test.cpp
  jpeg_end_test.cpp
  png_end_test.cpp
  gif_end_test.cpp
  bmp_end_test.cpp
  tiff_end_test.cpp
  icon_end_test.cpp
  pcx_end_test.cpp
)
