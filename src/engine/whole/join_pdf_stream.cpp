#include "join_pdf_stream.hpp"

#include <algorithm>
#include <optional>

#include "byte_reader.hpp"
#include "deflate_stream.hpp"
#include "pdf_syntax.hpp"

namespace rekuper::whole {
namespace {

using sv = std::string_view;
using namespace pdf;

constexpr std::size_t looked_back = 16 * 1024;  // before the seam, for the stream's dictionary
constexpr std::uint64_t zlib_header = 2;

struct open_stream {
  std::uint64_t data = 0;               // where its data begins
  std::optional<std::uint64_t> length;  // where /Length is a number, not a reference
  bool deflated = false;
};

// The stream whose data the seam at `seam` lies in, when its `stream`
// keyword stands within the bytes looked back.
std::optional<open_stream> stream_across(byte_reader& r, std::uint64_t seam) {
  const std::uint64_t from = seam > looked_back ? seam - looked_back : 0;
  const sv text = text_at(r, from, static_cast<std::size_t>(seam - from));
  const std::size_t keyword = text.rfind("stream");
  if (keyword == sv::npos || (keyword >= 3 && text.substr(keyword - 3, 3) == "end")) return std::nullopt;
  std::size_t data = keyword + 6;
  if (data < text.size() && text[data] == '\r') ++data;
  if (data >= text.size() || text[data] != '\n') return std::nullopt;
  ++data;
  const std::size_t object = text.rfind(" obj", keyword);
  if (object == sv::npos) return std::nullopt;
  const sv dictionary = text.substr(object, keyword - object);
  open_stream found;
  found.data = from + data;
  const std::size_t key = dictionary.find("/Length");
  if (key != sv::npos) {
    std::size_t i = key + 7;
    skip_space(dictionary, i);
    const auto number = number_at(dictionary, i);
    std::size_t after = i;
    skip_space(dictionary, after);
    // `/Length 6 0 R` names an object; a number alone is the length.
    const bool reference = after < dictionary.size() && is_digit(dictionary[after]);
    if (number && !reference) found.length = number;
  }
  const std::size_t filter = dictionary.find("/Filter");
  if (filter != sv::npos) {
    std::size_t i = filter + 7;
    skip_space(dictionary, i);
    if (i < dictionary.size() && dictionary[i] == '[') {
      ++i;
      skip_space(dictionary, i);
      const sv rest = dictionary.substr(i);
      found.deflated = rest.starts_with("/FlateDecode") && rest.substr(12).find('/') == sv::npos;
    } else {
      found.deflated = dictionary.substr(i).starts_with("/FlateDecode");
    }
  }
  return found;
}

// Whether `endstream` stands at `at`, after a line end or none; none where
// the bytes there are not held.
std::optional<bool> ends_stream(byte_reader& r, std::uint64_t at) {
  constexpr sv keyword = "endstream";
  if (at > r.size() || r.size() - at < keyword.size() + 2) return std::nullopt;
  const sv after = text_at(r, at, keyword.size() + 2);
  std::size_t i = 0;
  if (after[i] == '\r') ++i;
  if (after[i] == '\n') ++i;
  return after.substr(i).starts_with(keyword);
}

}  // namespace

join_verdict pdf_streams_across_seams(joined_source& candidate, std::vector<bool>* checked) {
  const auto starts = candidate.starts();
  byte_reader r(candidate);
  std::optional<deflate_decoder> inflater;
  for (std::size_t seam = 1; seam < starts.size(); ++seam) {
    const auto stream = stream_across(r, starts[seam]);
    if (!stream) continue;
    const std::uint64_t limit = stream->length ? std::min(r.size(), stream->data + *stream->length) : r.size();
    if (limit < starts[seam]) continue;
    if (stream->length && ends_stream(r, stream->data + *stream->length) == false) return join_verdict::fails;
    if (!stream->deflated) continue;
    window_source data(candidate, stream->data, limit - stream->data);
    byte_reader z(data);
    const auto cmf = z.u8(0), flg = z.u8(1);
    if (!cmf || !flg || (*cmf & 0x0F) != 8 || (*cmf * 256u + *flg) % 31 != 0) continue;
    if (!inflater) inflater.emplace();
    const deflate_end decoded = inflater->decode(z, zlib_header, z.size(), {.adler32 = true});
    if (decoded.result == deflate_end::outcome::broken) return join_verdict::fails;
    if (decoded.result != deflate_end::outcome::complete) continue;
    // The data closes with its Adler-32, then the stream.
    const auto stored = z.u32be(decoded.end);
    const auto closed = ends_stream(r, stream->data + decoded.end + 4);
    if ((stored && *stored != decoded.adler) || closed == false) return join_verdict::fails;
    if (checked == nullptr || !stored || !closed) continue;
    // Every part that holds some of the data: its bytes there are checked.
    const std::uint64_t data_end = stream->data + decoded.end + 4;
    for (std::size_t part = 0; part < starts.size(); ++part) {
      const std::uint64_t part_end = part + 1 < starts.size() ? starts[part + 1] : candidate.size();
      if (starts[part] < data_end && stream->data < part_end) (*checked)[part] = true;
    }
  }
  return join_verdict::goes_on;
}

join_verdict pdf_stream_so_far(joined_source& candidate) { return pdf_streams_across_seams(candidate, nullptr); }

}  // namespace rekuper::whole
