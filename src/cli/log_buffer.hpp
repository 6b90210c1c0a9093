#pragma once
// The log of rekuper-cli on its way to a pipe or a file: lines gathered and
// written together, so that a folder of thousands of files does not cost a
// write for each of its lines. A line that has to be out at once (what tells
// where a file went) goes out with everything before it; the rest waits at
// most max_wait, looked at with every line and at every pause of the run
// (due), and all of it goes at the end (flush). Unbuffered (a terminal),
// every line is written as it comes.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "console_output.hpp"

namespace rekuper::cli {

class log_buffer {
 public:
  using clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds max_wait{100};
  static constexpr std::size_t max_gathered = 64 * 1024;  // written once this much waits

  // to: where the log goes (none where a view shows no log).
  log_buffer(console_output* to, bool buffered) : to_(to), buffered_(buffered) {}

  // Takes text (whole lines); written now when at_once, when not buffered,
  // or when what waits is due. 0, or the error of the write made.
  int add(std::string_view text, bool at_once, clock::time_point now = clock::now());
  // Writes what waits if it has waited max_wait; 0 or the write's error.
  int due(clock::time_point now = clock::now());
  // Writes what waits; 0 or the write's error.
  int flush();
  bool empty() const { return gathered_.empty(); }

 private:
  console_output* to_;
  bool buffered_;
  std::string gathered_;
  clock::time_point first_{};  // when the oldest text that waits came
};

}  // namespace rekuper::cli
