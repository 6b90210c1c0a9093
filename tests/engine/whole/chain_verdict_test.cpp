// The verdict over a chain, with validators of a made-up format whose ends
// are set by hand: what follows the end decides between complete, slack
// cut, data kept and further files; every byte lands in an output or is
// slack.
#include "chain_verdict.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "byte_reader.hpp"
#include "slack_rule.hpp"

namespace {

using namespace rekuper::whole;
using bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t cluster = 4096;
constexpr std::uint8_t old = 0xA5;  // what an earlier file left in a cluster

// A made-up format: four bytes of magic, a kind, a 32-bit value.
//   L  the value is the file's length (proven by a length)
//   M  the file ends after the first "<EOF>" from byte 9 (found by a marker)
//   T  the end is missing      D  broken at the value      U  not judged
//   X  complete at the value, wherever that is
//   R  runs to the last byte held, and nothing closes it there
file_end fake_end(byte_source& file) {
  std::uint8_t head[9] = {};
  if (!file.read(0, head)) return file_end::cut_off();
  const std::uint32_t value = head[5] | head[6] << 8 | head[7] << 16 | static_cast<std::uint32_t>(head[8]) << 24;
  switch (head[4]) {
    case 'L':
      return value <= file.size() ? file_end::complete_at(value, end_proof::length) : file_end::cut_off();
    case 'M': {
      byte_reader reader(file);
      for (std::uint64_t at = 9; at + 5 <= reader.size(); ++at) {
        const auto five = reader.view(at, 5);
        if (std::memcmp(five.data(), "<EOF>", 5) == 0) return file_end::complete_at(at + 5, end_proof::marker);
      }
      return file_end::cut_off();
    }
    case 'D':
      return file_end::broken("Prüfsumme falsch", value);
    case 'X':
      return file_end::complete_at(value, end_proof::length);
    case 'T':
      return file_end::cut_off();
    case 'R':
      return file_end::complete_at(file.size(), end_proof::held_end);
    default:
      return file_end::unsure("unbekannter Block");
  }
}

template <char A, char B>
bool starts_with(std::span<const std::uint8_t> head) {
  return head.size() >= 4 && head[0] == A && head[1] == B && head[2] == B && head[3] == B;
}
// A head that only looks like a start: its walk never accepts.
file_end never_sure(byte_source&) { return file_end::unsure("nur ein Kopf"); }
bool starts_fa(std::span<const std::uint8_t> head) { return head.size() >= 2 && head[0] == 'F' && head[1] == 'A'; }

// ".ddd" comes first and claims every head of ".aaa" without walking it.
const validator_row table[] = {
    {".ddd", never_sure, starts_fa},
    {".aaa", fake_end, starts_with<'F', 'A'>},  // FAAA
    {".bbb", fake_end, starts_with<'B', 'B'>},  // BBBB
    {".ccc", never_sure, starts_with<'C', 'C'>},
};
const validator_row* const aaa = &table[1];

// A file of the made-up format, `length` bytes of non-zero content.
bytes fake_file(const char* magic, char kind, std::uint32_t value, std::size_t length) {
  bytes out(length, 0x11);
  std::memcpy(out.data(), magic, 4);
  out[4] = static_cast<std::uint8_t>(kind);
  for (int i = 0; i < 4; ++i) out[5 + i] = static_cast<std::uint8_t>(value >> (8 * i));
  if (kind == 'M') std::memcpy(out.data() + length - 5, "<EOF>", 5);
  return out;
}
bytes by_length(const char* magic, std::size_t length) { return fake_file(magic, 'L', length, length); }
bytes by_marker(const char* magic, std::size_t length) { return fake_file(magic, 'M', 0, length); }

// A tar member's header for a file of `size` bytes, under its checksum.
bytes tar_header(const char* name, std::size_t size) {
  bytes h(512, 0);
  std::memcpy(h.data(), name, std::strlen(name));
  std::memcpy(h.data() + 100, "0000644", 7);
  const std::string octal_size = [&] {
    char text[12];
    std::snprintf(text, sizeof text, "%011o", static_cast<unsigned>(size));
    return std::string(text);
  }();
  std::memcpy(h.data() + 124, octal_size.data(), 11);
  h[156] = '0';
  std::memcpy(h.data() + 257, "ustar", 6);
  std::memset(h.data() + 148, ' ', 8);
  unsigned sum = 0;
  for (const std::uint8_t c : h) sum += c;
  char text[8];
  std::snprintf(text, sizeof text, "%06o", sum);
  std::memcpy(h.data() + 148, text, 7);
  return h;
}

// A chain of `size` bytes of old data with files put in, each followed by
// zeros to the end of its sector as a driver writes them.
struct chain {
  bytes content;
  explicit chain(std::size_t size, std::uint8_t fill = old) : content(size, fill) {}
  chain& put(std::size_t at, const bytes& file, bool driver_zeros = true) {
    std::copy(file.begin(), file.end(), content.begin() + static_cast<std::ptrdiff_t>(at));
    std::size_t end = at + file.size();
    if (driver_zeros)
      for (; end % sector_size != 0; ++end) content[end] = 0;
    return *this;
  }
  chain& set(std::size_t from, std::size_t to, std::uint8_t value) {
    std::fill(content.begin() + static_cast<std::ptrdiff_t>(from), content.begin() + static_cast<std::ptrdiff_t>(to),
              value);
    return *this;
  }
};

std::string described(const chain_verdict& verdict) {
  std::string out;
  for (const chain_part& part : verdict.parts) {
    if (!out.empty()) out += " | ";
    out += part.kind == part_kind::rest ? std::string("rest") : std::string(part.extension.substr(1));
    out.append(" @").append(std::to_string(part.offset)).append(" +").append(std::to_string(part.length));
    if (part.kind == part_kind::rest) continue;
    out.append(" ").append(verdict_name(part.judged.state));
    if (has_end(part.judged.state)) out.append(" end ").append(std::to_string(part.judged.end));
    if (part.slack > 0) out.append(" slack ").append(std::to_string(part.slack));
    if (part.judged.state == verdict::damaged) out.append(" at ").append(std::to_string(part.judged.at));
  }
  return out;
}

// Outputs and slack follow each other without gap or overlap from the
// chain's first byte to its last.
void expect_every_byte_once(const chain_verdict& verdict, std::uint64_t size) {
  std::uint64_t next = 0;
  for (const chain_part& part : verdict.parts) {
    EXPECT_EQ(part.offset, next);
    next = part.offset + part.length + part.slack;
  }
  EXPECT_EQ(next, size);
}

TEST(ChainVerdict, WhatFollowsTheEndDecides) {
  const struct {
    const char* name;
    bytes content;
    std::uint64_t cluster_size;
    std::string expected;
    const validator_row* row = aaa;
  } cases[] = {
      {"nothing follows", chain(4096).put(0, by_length("FAAA", 4096)).content, cluster,
       "aaa @0 +4096 complete end 4096"},
      {"length, zeros to the sector end, old data after", chain(4096).put(0, by_length("FAAA", 1000)).content, cluster,
       "aaa @0 +1000 trimmed end 1000 slack 3096"},
      {"length ending on a sector boundary, old data right after", chain(4096).put(0, by_length("FAAA", 1024)).content,
       cluster, "aaa @0 +1024 trimmed end 1024 slack 3072"},
      {"length, a non-zero byte right after the end",
       chain(4096).put(0, by_length("FAAA", 1000)).set(1000, 1001, 1).content, cluster,
       "aaa @0 +4096 trailing_data end 1000"},
      {"length, old data in the rest of the sector", chain(4096).put(0, by_length("FAAA", 1000), false).content,
       cluster, "aaa @0 +4096 trailing_data end 1000"},
      {"marker, 24 zeros to the sector end", chain(4096).put(0, by_marker("FAAA", 1000)).content, cluster,
       "aaa @0 +1000 trimmed end 1000 slack 3096"},
      {"marker, 12 zeros to the sector end, old data after", chain(4096).put(0, by_marker("FAAA", 1012)).content,
       cluster, "aaa @0 +4096 trailing_data end 1012"},
      {"marker, 12 zeros to the sector end, zeros on into the next",
       chain(4096, 0).put(0, by_marker("FAAA", 1012)).content, cluster, "aaa @0 +1012 trimmed end 1012 slack 3084"},
      {"marker, zeros to the sector end, then a tar member's header: inside an archive",
       chain(4096).put(0, by_marker("FAAA", 1000)).put(1024, tar_header("ordner/bild.jpg", 2000)).content, cluster,
       "aaa @0 +4096 trailing_data end 1000"},
      {"length, zeros to the sector end, then a tar member's header",
       chain(4096).put(0, by_length("FAAA", 1000)).put(1024, tar_header("ordner/bild.jpg", 2000)).content, cluster,
       "aaa @0 +4096 trailing_data end 1000"},
      {"marker ending on a sector boundary, zeros after", chain(4096, 0).put(0, by_marker("FAAA", 1024)).content,
       cluster, "aaa @0 +4096 trailing_data end 1024"},
      {"cluster size unknown", chain(4096, 0).put(0, by_length("FAAA", 1000)).content, 0,
       "aaa @0 +4096 trailing_data end 1000"},
      {"a cluster and more of zeros after the end", chain(8192, 0).put(0, by_length("FAAA", 1000)).content, cluster,
       "aaa @0 +8192 trailing_data end 1000"},
      {"larger clusters", chain(32768).put(0, by_length("FAAA", 20000)).content, 32768,
       "aaa @0 +20000 trimmed end 20000 slack 12768"},
      {"end missing", chain(8192).put(0, fake_file("FAAA", 'T', 0, 100)).content, cluster, "aaa @0 +8192 truncated"},
      {"broken inside", chain(8192).put(0, fake_file("FAAA", 'D', 77, 100)).content, cluster,
       "aaa @0 +8192 damaged at 77"},
      {"not judged for sure", chain(8192).put(0, fake_file("FAAA", 'U', 0, 100)).content, cluster,
       "aaa @0 +8192 uncertain"},
      {"an end beyond the bytes is not believed", chain(4096).put(0, fake_file("FAAA", 'X', 5000, 100)).content,
       cluster, "aaa @0 +4096 uncertain"},
      {"no validator", chain(4096).put(0, by_length("FAAA", 100)).content, cluster, "aaa @0 +4096 unchecked", nullptr},
      {"a walk that runs to the chain's last byte: the end is missing",
       chain(8192).put(0, fake_file("FAAA", 'R', 0, 8192)).content, cluster, "aaa @0 +8192 truncated"},
      {"a walk that runs to the last byte of a file of exact size",
       chain(8000).put(0, fake_file("FAAA", 'R', 0, 8000), false).content, 0, "aaa @0 +8000 complete end 8000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    memory_source source(c.content);
    const chain_verdict verdict = judge_chain(source, ".aaa", c.row, c.cluster_size, table);
    EXPECT_EQ(described(verdict), c.expected);
    expect_every_byte_once(verdict, c.content.size());
  }
}

TEST(ChainVerdict, FurtherFilesOnClusterBoundaries) {
  const struct {
    const char* name;
    bytes content;
    std::string expected;
  } cases[] = {
      {"a second file on the next cluster",
       chain(12288).put(0, by_length("FAAA", 1000)).put(4096, by_length("BBBB", 5000)).content,
       "aaa @0 +1000 trimmed end 1000 slack 3096 | bbb @4096 +5000 trimmed end 5000 slack 3192"},
      {"the first file fills its clusters, the second follows at once",
       chain(8192).put(0, by_length("FAAA", 4096)).put(4096, by_marker("BBBB", 4096)).content,
       "aaa @0 +4096 complete end 4096 | bbb @4096 +4096 complete end 4096"},
      {"a cluster that no validator claims between them",
       chain(12288).put(0, by_length("FAAA", 1000)).put(8192, by_length("BBBB", 4096)).content,
       "aaa @0 +1000 trimmed end 1000 slack 3096 | rest @4096 +4096 | bbb @8192 +4096 complete end 4096"},
      {"data right after the first end goes with the rest",
       chain(8192).put(0, by_length("FAAA", 1000), false).put(4096, by_length("BBBB", 4096)).content,
       "aaa @0 +1000 complete end 1000 | rest @1000 +3096 | bbb @4096 +4096 complete end 4096"},
      {"three files and old data at the end",
       chain(20480)
           .put(0, by_length("FAAA", 100))
           .put(4096, by_marker("BBBB", 2000))
           .put(8192, by_length("FAAA", 6000))
           .content,
       "aaa @0 +100 trimmed end 100 slack 3996 | bbb @4096 +2000 trimmed end 2000 slack 2096"
       " | aaa @8192 +6000 trimmed end 6000 slack 2192 | rest @16384 +4096"},
      {"a further file cut off by the chain's end",
       chain(12288).put(0, by_length("FAAA", 1000)).put(4096, fake_file("BBBB", 'T', 0, 100)).content,
       "aaa @0 +1000 trimmed end 1000 slack 3096 | bbb @4096 +8192 truncated"},
      {"a further file whose walk runs to the chain's end",
       chain(12288).put(0, by_length("FAAA", 1000)).put(4096, fake_file("BBBB", 'R', 0, 8192)).content,
       "aaa @0 +1000 trimmed end 1000 slack 3096 | bbb @4096 +8192 truncated"},
      {"a further file broken after its first cluster",
       chain(12288).put(0, by_length("FAAA", 1000)).put(4096, fake_file("BBBB", 'D', 5000, 100)).content,
       "aaa @0 +1000 trimmed end 1000 slack 3096 | bbb @4096 +8192 damaged at 5000"},
      {"a structure broken inside its first cluster is none",
       chain(12288).put(0, by_length("FAAA", 1000)).put(4096, fake_file("BBBB", 'D', 100, 100)).content,
       "aaa @0 +12288 trailing_data end 1000"},
      {"a head alone is none", chain(12288).put(0, by_length("FAAA", 1000)).put(4096, by_length("CCCC", 100)).content,
       "aaa @0 +12288 trailing_data end 1000"},
      {"a start off the cluster boundary is none",
       chain(12288).put(0, by_length("FAAA", 1000)).put(4608, by_length("BBBB", 100)).content,
       "aaa @0 +12288 trailing_data end 1000"},
      {"a further file's marker end with data after it",
       chain(12288).put(0, by_length("FAAA", 1000)).put(4096, by_marker("BBBB", 2000), false).content,
       "aaa @0 +1000 trimmed end 1000 slack 3096 | bbb @4096 +2000 complete end 2000 | rest @6096 +6192"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    memory_source source(c.content);
    const chain_verdict verdict = judge_chain(source, ".aaa", aaa, cluster, table);
    EXPECT_EQ(described(verdict), c.expected);
    expect_every_byte_once(verdict, c.content.size());
  }
}

// A chain of 16 MiB whose every cluster begins with a head that starts a
// walk which reads to the chain's end and then fails; the bytes are made as
// they are read.
class heads_everywhere final : public byte_source {
 public:
  std::uint64_t size() const override { return 16 << 20; }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (offset > size() || out.size() > size() - offset) return false;
    read_ += out.size();
    for (std::size_t i = 0; i < out.size(); ++i) {
      const std::uint64_t at = offset + i;
      out[i] = at == 0 ? 'F' : at < 4 ? 'A' : at == 4 ? 'L' : at == 5 ? 100 : at < 9 ? 0 : at % cluster < 4 ? 'B' : 0;
    }
    return true;
  }
  std::uint64_t read_ = 0;
};
file_end reads_to_the_end(byte_source& file) {
  byte_reader reader(file);
  for (std::uint64_t at = 0; at < reader.size(); at += byte_reader::block_size)
    reader.view(at, static_cast<std::size_t>(std::min<std::uint64_t>(byte_reader::block_size, reader.size() - at)));
  return file_end::unsure("nichts");
}

TEST(ChainVerdict, HeadsThatFailDoNotMakeTheSearchWalkTheChainAgainAndAgain) {
  const validator_row rows[] = {{".aaa", fake_end, starts_with<'F', 'A'>},
                                {".bbb", reads_to_the_end, starts_with<'B', 'B'>}};
  heads_everywhere source;
  const chain_verdict verdict = judge_chain(source, ".aaa", &rows[0], cluster, rows);
  EXPECT_EQ(described(verdict), "aaa @0 +16777216 trailing_data end 100");
  EXPECT_LT(source.read_, 4 * source.size() + (128u << 20));
}

}  // namespace
