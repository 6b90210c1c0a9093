#include "log_buffer.hpp"

namespace rekuper::cli {

int log_buffer::add(std::string_view text, bool at_once, clock::time_point now) {
  if (!buffered_) return to_->write(text);
  if (gathered_.empty()) first_ = now;
  gathered_ += text;
  if (at_once || gathered_.size() >= max_gathered) return flush();
  return due(now);
}

int log_buffer::due(clock::time_point now) {
  if (gathered_.empty() || now - first_ < max_wait) return 0;
  return flush();
}

int log_buffer::flush() {
  if (gathered_.empty()) return 0;
  const int error = to_->write(gathered_);
  gathered_.clear();  // what a stream did not take is not offered again
  return error;
}

}  // namespace rekuper::cli
