#include "bmp_end.hpp"
#include "gif_end.hpp"
#include "icon_end.hpp"
#include "jpeg_end.hpp"
#include "pcx_end.hpp"
#include "png_end.hpp"
#include "tiff_end.hpp"
#include "validators.hpp"

namespace rekuper::whole {
namespace {

constexpr validator_row rows[] = {
    {".jpg", jpeg_end, starts_jpeg},
    {".png", png_end, starts_png},
    {".gif", gif_end, starts_gif},
    {".bmp", bmp_end, starts_bmp},
    {".tif", tiff_end, starts_tiff},
    // The camera raw formats built on TIFF.
    {".dng", tiff_end, starts_tiff},
    {".cr2", tiff_end, starts_tiff},
    {".nef", tiff_end, starts_tiff},
    {".arw", tiff_end, starts_tiff},
    {".ico", icon_end, starts_icon},
    {".cur", cursor_end, starts_cursor},
    {".pcx", pcx_end, starts_pcx},
};

}  // namespace

std::span<const validator_row> image_validators() { return rows; }

}  // namespace rekuper::whole
