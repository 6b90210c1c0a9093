#pragma once
// The window as a run sees it, with the log lines of an entry held back
// where the run asks: a run that joins pieces examines every entry before
// it writes any entry's lines, and then writes them in listing order.
// Everything else goes straight to the window.

#include <string>
#include <vector>

#include "run_view.hpp"

namespace rekuper {

class held_log_view final : public run_view {
 public:
  explicit held_log_view(run_view& window) : window_(window) {}

  // Lines appended from now on go to `lines` instead of the log, until
  // hold(nullptr).
  void hold(std::vector<std::string>* lines) { held_ = lines; }

  std::string input_folder() override { return window_.input_folder(); }
  std::string output_folder() override { return window_.output_folder(); }
  std::vector<std::string> input_folders() override { return window_.input_folders(); }
  bool tells_missing_output() override { return window_.tells_missing_output(); }
  transfer transfer_choice() override { return window_.transfer_choice(); }
  run_options options() override { return window_.options(); }
  void clear_log() override { window_.clear_log(); }
  void append_log(std::string_view line) override {
    if (held_ != nullptr) held_->emplace_back(line);
    else window_.append_log(line);
  }
  progress_bar& run_bar() override { return window_.run_bar(); }
  progress_bar& scan_bar() override { return window_.scan_bar(); }
  void set_caption(std::string_view text) override { window_.set_caption(text); }
  void set_status_text(std::string_view text) override { window_.set_status_text(text); }
  void process_messages() override { window_.process_messages(); }

 private:
  run_view& window_;
  std::vector<std::string>* held_ = nullptr;
};

}  // namespace rekuper
