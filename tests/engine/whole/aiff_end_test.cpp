// AIFF: the FORM chunk's size, held against the chunks walked inside it.
#include <gtest/gtest.h>

#include "media_fixtures.hpp"
#include "sample_cases.hpp"

namespace {

using namespace rekuper::whole;
using namespace rekuper::whole::testing;

// sox's file: FORM (2072 bytes), COMT at 12 (18 bytes), COMM at 38, SSND at 64.
TEST(AiffEnd, TheFormSizeAndTheChunksInside) {
  const bytes sample = read_sample("media-tone.aiff");
  const auto with_u32be = [&](std::size_t at, std::uint32_t value) {
    bytes file = sample;
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    file.resize(file.size() + 3000, 0x55);  // old data after it
    return file;
  };
  EXPECT_TRUE(ends_at(".aiff", with_u32be(4, 2072), 2080, end_proof::length));
  EXPECT_EQ(verdict(".aiff", with_u32be(4, 9000)).state, end_state::truncated);

  const struct {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    std::uint64_t broken_at;
  } broken[] = {
      {"a form shorter than its chunks", 4, 1000, 64},
      {"a chunk past the form's end", 68, 5000, 64},
      {"a comment chunk that runs into the next: no chunk where it ends", 16, 30, 50},
  };
  for (const auto& c : broken) {
    const file_end found = verdict(".aiff", with_u32be(c.at, c.value));
    EXPECT_EQ(found.state, end_state::damaged) << c.what;
    EXPECT_EQ(found.at, c.broken_at) << c.what;
  }
}

}  // namespace
