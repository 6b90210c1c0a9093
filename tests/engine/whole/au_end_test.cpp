// Sun audio: the end its header gives (offset of the samples plus their
// size), and no end where the header leaves the size open.
#include <gtest/gtest.h>

#include "media_fixtures.hpp"
#include "sample_cases.hpp"

namespace {

using namespace rekuper::whole;
using namespace rekuper::whole::testing;

TEST(AuEnd, WhatTheHeaderSays) {
  const bytes sample = read_sample("media-tone.au");  // samples at 32, 4000 bytes of them
  const auto with_size = [&](std::uint32_t size) {
    bytes file = sample;
    for (int i = 0; i < 4; ++i) file[8 + i] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
    file.resize(file.size() + 3000, 0x55);  // old data after it
    return file;
  };
  EXPECT_TRUE(ends_at(".au", with_size(4000), 4032, end_proof::length));
  EXPECT_TRUE(ends_at(".au", with_size(1000), 1032, end_proof::length));
  EXPECT_EQ(verdict(".au", with_size(0xFFFFFFFFu)).state, end_state::uncertain);
  EXPECT_EQ(verdict(".au", with_size(0)).state, end_state::uncertain);
  EXPECT_EQ(verdict(".au", with_size(9000)).state, end_state::truncated);

  bytes no_encoding = sample;
  no_encoding[15] = 0;
  EXPECT_EQ(verdict(".au", no_encoding).state, end_state::damaged);
}

}  // namespace
