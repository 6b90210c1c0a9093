// The gathered log: what waits goes out with a line that must not wait,
// once the oldest of it has waited max_wait (at a line or a pause), once it
// grows large, and at the flush; unbuffered, each text is its own write.

#include "log_buffer.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace rekuper::cli {
namespace {

class recorded_writes final : public console_output {
 public:
  int write(std::string_view text) override {
    writes.emplace_back(text);
    return error;
  }
  std::vector<std::string> writes;
  int error = 0;
};

using clock = log_buffer::clock;
const clock::time_point start{};

TEST(LogBuffer, WhatWaitsGoesOutWithAnUrgentLineAfterMaxWaitAndAtTheFlush) {
  recorded_writes out;
  log_buffer log(&out, true);
  EXPECT_EQ(log.add("a\n", false, start), 0);
  EXPECT_EQ(log.add("b\n", false, start + log_buffer::max_wait - std::chrono::milliseconds(1)), 0);
  EXPECT_EQ(log.due(start + log_buffer::max_wait - std::chrono::milliseconds(1)), 0);
  EXPECT_TRUE(out.writes.empty());
  EXPECT_EQ(log.due(start + log_buffer::max_wait), 0);  // the oldest line has waited long enough
  EXPECT_EQ(out.writes, std::vector<std::string>{"a\nb\n"});

  // The wait counts from the first line after a write.
  const clock::time_point later = start + std::chrono::seconds(5);
  log.add("c\n", false, later);
  log.add("d\n", false, later + log_buffer::max_wait);  // due with this line
  EXPECT_EQ(out.writes.back(), "c\nd\n");
  log.add("e\n", false, later + log_buffer::max_wait);
  log.add("--> f\n", true, later + log_buffer::max_wait);  // must not wait: goes with what waits before it
  EXPECT_EQ(out.writes.back(), "e\n--> f\n");
  log.add("g\n", false, later + 2 * log_buffer::max_wait);
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.flush(), 0);
  EXPECT_EQ(out.writes.back(), "g\n");
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(log.flush(), 0);
  EXPECT_EQ(out.writes.size(), 4u);  // nothing left: no empty write
}

TEST(LogBuffer, ALargeGatheringIsWrittenWithoutWaiting) {
  recorded_writes out;
  log_buffer log(&out, true);
  const std::string line(999, 'x');
  std::size_t added = 0;
  while (out.writes.empty()) {
    log.add(line + "\n", false, start);
    added += line.size() + 1;
  }
  EXPECT_GE(added, log_buffer::max_gathered);
  EXPECT_LT(added, log_buffer::max_gathered + line.size() + 1);
  EXPECT_EQ(out.writes.front().size(), added);
}

TEST(LogBuffer, UnbufferedEachTextIsWrittenAsItComesAndErrorsAreReturned) {
  recorded_writes out;
  log_buffer log(&out, false);
  EXPECT_EQ(log.add("a\n", false, start), 0);
  out.error = ENOSPC;
  EXPECT_EQ(log.add("b\n", false, start), ENOSPC);
  EXPECT_EQ(out.writes, (std::vector<std::string>{"a\n", "b\n"}));

  recorded_writes failing;
  failing.error = EPIPE;
  log_buffer gathered(&failing, true);
  EXPECT_EQ(gathered.add("a\n", false, start), 0);
  EXPECT_EQ(gathered.add("b\n", true, start), EPIPE);
  EXPECT_TRUE(gathered.empty());  // not offered again
}

}  // namespace
}  // namespace rekuper::cli
