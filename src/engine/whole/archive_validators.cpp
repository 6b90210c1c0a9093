#include "bzip2_end.hpp"
#include "cab_end.hpp"
#include "compound_end.hpp"
#include "cpio_end.hpp"
#include "deb_end.hpp"
#include "gzip_end.hpp"
#include "iso_end.hpp"
#include "lz4_end.hpp"
#include "lzma_end.hpp"
#include "pdf_end.hpp"
#include "sevenzip_end.hpp"
#include "tar_end.hpp"
#include "validators.hpp"
#include "xz_end.hpp"
#include "zip_end.hpp"
#include "zstd_end.hpp"

namespace rekuper::whole {

namespace {

constexpr validator_row rows[] = {
    // ZIP and the packages built on it.
    {".zip", zip_end, zip_starts},
    {".docx", zip_end, zip_starts},
    {".docm", zip_end, zip_starts},
    {".xlsx", zip_end, zip_starts},
    {".xlsm", zip_end, zip_starts},
    {".pptx", zip_end, zip_starts},
    {".pptm", zip_end, zip_starts},
    {".vsdx", zip_end, zip_starts},
    {".odt", zip_end, zip_starts},
    {".ods", zip_end, zip_starts},
    {".odp", zip_end, zip_starts},
    {".odg", zip_end, zip_starts},
    {".epub", zip_end, zip_starts},
    {".jar", zip_end, zip_starts},
    {".apk", zip_end, zip_starts},
    // Documents.
    {".pdf", pdf_end, pdf_starts},
    // Compound files.
    {".doc", compound_end, compound_starts},
    {".xls", compound_end, compound_starts},
    {".ppt", compound_end, compound_starts},
    {".fpx", compound_end, compound_starts},
    {".msi", compound_end, compound_starts},
    {".msg", compound_end, compound_starts},
    {".vsd", compound_end, compound_starts},
    // Compressed streams.
    {".gz", gzip_end, gzip_starts},
    {".bz2", bzip2_end, bzip2_starts},
    {".xz", xz_end, xz_starts},
    {".zst", zstd_end, zstd_starts},
    {".lz4", lz4_end, lz4_starts},
    {".lzma", lzma_end, lzma_starts},
    // Archives.
    {".7z", sevenzip_end, sevenzip_starts},
    {".tar", tar_end, tar_starts},
    {".cpio", cpio_end, cpio_starts},
    {".deb", deb_end, deb_starts},
    {".cab", cab_end, cab_starts},
    {".iso", iso_end, iso_starts},
};

}  // namespace

std::span<const validator_row> archive_validators() { return rows; }

}  // namespace rekuper::whole
