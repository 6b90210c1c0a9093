#include "join_proofs.hpp"

#include "flac_end.hpp"
#include "gzip_end.hpp"
#include "iso_media_end.hpp"
#include "join_flac.hpp"
#include "join_jpeg.hpp"
#include "join_mp3.hpp"
#include "join_mp4.hpp"
#include "join_ogg.hpp"
#include "join_pdf.hpp"
#include "join_pdf_stream.hpp"
#include "jpeg_end.hpp"
#include "mp3_end.hpp"
#include "ogg_end.hpp"
#include "pdf_end.hpp"
#include "png_end.hpp"
#include "png_image_data.hpp"
#include "zip_end.hpp"
#include "zip_members.hpp"

namespace rekuper::whole {
namespace {

// PNG: every chunk's CRC, the one across each seam included, to IEND; while
// the image data runs on, its zlib stream must decode.
// gzip: the DEFLATE stream goes on across the seams and closes with the
// CRC-32 and size of all it gave. ZIP: the walk puts every local header
// where the central directory names it; the members across a seam are
// checked by their CRC-32.
// Ogg: every page's CRC-32, the pages of each stream numbered in order, to
// each stream's last page; every seam inside a page. FLAC: every frame's CRC-16
// and number, the frames across the seams ending where their subframes do,
// to the stream's sample count. PDF: every object in use begins where the
// cross-reference sections of its revisions name it, and every piece holds
// such an object or the entries that name them, or lies inside a deflated
// stream whose Adler-32 holds; while the file runs on, the deflated streams
// across the seams must go on decoding.
// ISO base media: the walk lands on every top-level box, the movie box
// too where it lies in a piece, and the samples in the pieces are framed
// as their coding frames them.
// JPEG: the entropy-coded data decodes on across the seams without a fault,
// restart markers in their order after each interval's MCUs, and the
// data closes right after the frame's last MCU.
// MP3: the frames chain across the seams to the frame and byte counts of
// the first frame.
// The head of a candidate was judged on its own before: its members' data
// is not checked again.
file_end zip_beyond_head(joined_source& candidate) {
  const auto starts = candidate.starts();
  return zip_end_beyond(candidate, starts.size() > 1 ? starts[1] : 0);
}

constexpr join_proof proofs[] = {
    {png_end, nullptr, png_image_data_so_far, true},
    {gzip_end, nullptr, nullptr, true},
    {zip_end, zip_members_in_pieces, nullptr, true, zip_beyond_head},
    {ogg_end, ogg_pages_across_seams, ogg_pages_so_far, true},
    {flac_end, flac_frames_across_seams, nullptr, true},
    {pdf_end, pdf_offsets_across_seams, pdf_stream_so_far, true},
    {iso_media_end, mp4_samples_framed, mp4_samples_so_far, false},
    {jpeg_end, jpeg_scans_decode, jpeg_scans_so_far, false},
    {mp3_end, mp3_counts_match, nullptr, false},
};

constexpr std::uint64_t least_in_last_piece = 4;

}  // namespace

const join_proof* join_proof_for(std::string_view extension) {
  const validator_row* row = validator_for(extension);
  if (row == nullptr) return nullptr;
  for (const join_proof& proof : proofs)
    if (proof.walk == row->validate) return &proof;
  return nullptr;
}

join_verdict prove(const join_proof& proof, joined_source& candidate) {
  const file_end walked = proof.joined_walk != nullptr ? proof.joined_walk(candidate) : proof.walk(candidate);
  switch (walked.state) {
    case end_state::truncated:
      return proof.so_far == nullptr ? join_verdict::goes_on : proof.so_far(candidate);
    case end_state::damaged:
      return join_verdict::fails;
    case end_state::uncertain:
      // What the walk cannot judge may still be a piece that breaks the file.
      return proof.so_far != nullptr && proof.so_far(candidate) == join_verdict::fails ? join_verdict::fails
                                                                                       : join_verdict::cannot_prove;
    case end_state::complete:
      break;
  }
  // The file must close in the last piece: a piece it never reaches is not its own.
  const auto starts = candidate.starts();
  if (starts.size() > 1 && walked.end <= starts.back()) return join_verdict::fails;
  // A last piece with only a byte or three of the file (the end of a CRC
  // that is the same in every such file, the zeros of a size) would pass
  // for many pieces.
  if (starts.size() > 1 && walked.end - starts.back() < least_in_last_piece) return join_verdict::cannot_prove;
  return proof.seams == nullptr ? join_verdict::passes : proof.seams(candidate, walked.end);
}

}  // namespace rekuper::whole
