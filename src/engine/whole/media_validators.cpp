#include "aiff_end.hpp"
#include "au_end.hpp"
#include "flac_end.hpp"
#include "iso_media_end.hpp"
#include "matroska_end.hpp"
#include "mp3_end.hpp"
#include "ogg_end.hpp"
#include "pe_end.hpp"
#include "rar_end.hpp"
#include "riff_end.hpp"
#include "sfnt_end.hpp"
#include "sqlite_end.hpp"
#include "validators.hpp"
#include "woff_end.hpp"

namespace rekuper::whole {

namespace {

using head = std::span<const std::uint8_t>;

constexpr validator_row rows[] = {
    {".wav", riff_end, [](head h) { return starts_riff_form(h, "WAVE"); }},
    {".avi", riff_end, [](head h) { return starts_riff_form(h, "AVI "); }},
    {".webp", riff_end, [](head h) { return starts_riff_form(h, "WEBP"); }},
    {".ani", riff_end, [](head h) { return starts_riff_form(h, "ACON"); }},
    {".rmi", riff_end, [](head h) { return starts_riff_form(h, "RMID"); }},
    {".mp4", iso_media_end, starts_iso_media},
    {".mov", iso_media_end, starts_iso_media},
    {".m4a", iso_media_end, starts_iso_media},
    {".m4v", iso_media_end, starts_iso_media},
    {".3gp", iso_media_end, starts_iso_media},
    {".3g2", iso_media_end, starts_iso_media},
    {".heic", iso_still_end, starts_iso_media},
    {".heif", iso_still_end, starts_iso_media},
    {".avif", iso_still_end, starts_iso_media},
    {".cr3", iso_media_end, starts_iso_media},
    {".mkv", matroska_end, [](head h) { return starts_matroska(h, "matroska"); }},
    {".webm", matroska_end, [](head h) { return starts_matroska(h, "webm"); }},
    {".mp3", mp3_end, starts_mp3},
    {".flac", flac_end, starts_flac},
    {".au", au_end, starts_au},
    {".aiff", aiff_end, starts_aiff},
    {".ogg", ogg_end, [](head h) { return starts_ogg(h, "\x01vorbis"); }},
    {".opus", ogg_end, [](head h) { return starts_ogg(h, "OpusHead"); }},
    {".ogv", ogg_end, [](head h) { return starts_ogg(h, "\x80theora"); }},
    {".spx", ogg_end, [](head h) { return starts_ogg(h, "Speex   "); }},
    {".rar", rar_end, starts_rar},
    {".exe", pe_end, starts_pe},
    {".dll", pe_end, starts_pe},
    {".ocx", pe_end, starts_pe},
    {".db", sqlite_end, starts_sqlite},
    {".ttf", sfnt_end, starts_sfnt},
    {".otf", sfnt_end, starts_sfnt},
    {".woff", woff_end, starts_woff},
    {".woff2", woff_end, starts_woff2},
};

}  // namespace

std::span<const validator_row> media_validators() { return rows; }

}  // namespace rekuper::whole
