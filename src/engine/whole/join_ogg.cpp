#include "join_ogg.hpp"

#include "byte_reader.hpp"
#include "ogg_page.hpp"

namespace rekuper::whole {
namespace {

enum class seams_found { inside_pages, where_a_page_begins, broken, unread };

// How the pages meet the seams, walked from the file's first page on.
seams_found seams_and_pages(joined_source& candidate) {
  const auto starts = candidate.starts();
  byte_reader in(candidate);
  bool aligned = false;
  std::size_t seam = 1;  // the first seam not yet crossed
  for (std::uint64_t at = 0; seam < starts.size();) {
    ogg_page page;
    switch (read_ogg_page(in, at, page)) {
      case ogg_page_read::past_source:
        return seams_found::unread;
      case ogg_page_read::bad_crc:
        return seams_found::broken;
      case ogg_page_read::not_a_page:
        // A piece that does not begin with a page where the one before
        // ended; elsewhere the walk judges what stands there.
        return at == starts[seam] ? seams_found::broken : seams_found::unread;
      case ogg_page_read::ok:
        break;
    }
    if (at == starts[seam]) aligned = true;
    while (seam < starts.size() && starts[seam] < page.end) ++seam;
    at = page.end;
  }
  return aligned ? seams_found::where_a_page_begins : seams_found::inside_pages;
}

}  // namespace

join_verdict ogg_pages_across_seams(joined_source& candidate, std::uint64_t) {
  switch (seams_and_pages(candidate)) {
    case seams_found::inside_pages:
      return join_verdict::passes;
    case seams_found::broken:
      return join_verdict::fails;
    case seams_found::where_a_page_begins:
    case seams_found::unread:
      break;
  }
  return join_verdict::cannot_prove;
}

join_verdict ogg_pages_so_far(joined_source& candidate) {
  return seams_and_pages(candidate) == seams_found::broken ? join_verdict::fails : join_verdict::goes_on;
}

}  // namespace rekuper::whole
