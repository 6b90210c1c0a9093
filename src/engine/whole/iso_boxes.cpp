#include "iso_boxes.hpp"

#include <algorithm>

namespace rekuper::whole {

box_read read_box(byte_reader& in, std::uint64_t at, std::uint64_t limit, box& out) {
  const auto head = in.view(at, 8);
  if (head.size() < 8 || limit < at || limit - at < 8) return box_read::short_header;
  out.at = at;
  std::copy_n(head.begin() + 4, 4, out.type.begin());
  const std::uint64_t size = load_u32be(head.data());
  out.header = 8;
  out.to_limit = false;
  if (size == 1) {
    const auto large = in.u64be(at + 8);
    if (!large || limit - at < 16) return box_read::short_header;
    if (*large < 16) return box_read::bad_size;
    out.header = 16;
    out.end = *large > UINT64_MAX - at ? UINT64_MAX : at + *large;
  } else if (size == 0) {
    out.to_limit = true;
    out.end = limit;
  } else if (size < 8) {
    return box_read::bad_size;
  } else {
    out.end = at + size;
  }
  return box_read::ok;
}

}  // namespace rekuper::whole
