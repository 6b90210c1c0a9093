/*
 * Lets a test play the user: it fills in the folders, choice and options, the run reads them
 * through the run_view overrides, and what the run writes back stays in public fields to check.
 * Both bars are members handed out by reference, so they live only as long as the view.
 */
#pragma once
// A run_view that records what the engine does with the controls.

#include <functional>
#include <string>
#include <vector>

#include "bar_range.hpp"
#include "run_view.hpp"

namespace rekuper::testing {

struct bar_state {
  std::int64_t min = 0;
  std::int64_t max = 0;
  std::int64_t position = 0;
  bool visible = false;
  friend bool operator==(const bar_state&, const bar_state&) = default;
};

class recorded_bar : public progress_bar {
 public:
  explicit recorded_bar(bool visible) : visible_(visible) {}
  void set_min(std::int64_t value) override {
    range_.set_min(value);
    changed();
  }
  void set_max(std::int64_t value) override {
    range_.set_max(value);
    changed();
  }
  void set_position(std::int64_t value) override {
    range_.set_position(value);
    changed();
  }
  std::int64_t position() const override { return range_.position; }
  void set_visible(bool visible) override {
    visible_ = visible;
    changed();
  }

  // Reads range_ back, so history shows the values bar_range kept, not the arguments passed in.
  bar_state state() const { return {range_.min, range_.max, range_.position, visible_}; }
  bool visible() const { return visible_; }
  int percent() const { return range_.percent(); }
  // Every state the bar went through, one entry per call.
  std::vector<bar_state> history;

 private:
  // Must follow the change, or the entry would hold the old state. Setting the same value twice
  // adds two entries; construction adds none.
  void changed() { history.push_back(state()); }
  bar_range range_{0, 100, 0};
  bool visible_;
};

class recording_view : public run_view {
 public:
  std::string input;
  std::string output;
  int choice = 0;  // RadioGroup1's item index
  run_options chosen;  // what options() gives
  std::vector<std::string> log;
  std::string caption;
  std::string status_text;
  recorded_bar run{true};
  recorded_bar scan{false};
  int messages_processed = 0;
  // Called from process_messages, e.g. to change the choice during a run.
  std::function<void()> on_process_messages;

  std::string input_folder() override { return input; }
  std::string output_folder() override { return output; }
  // Converted anew on each call, so a choice changed in on_process_messages shows at the next
  // call.
  transfer transfer_choice() override { return transfer_from_index(choice); }
  run_options options() override { return chosen; }
  void clear_log() override { log.clear(); }
  // Copies the text, since a string_view does not own its characters.
  void append_log(std::string_view line) override { log.emplace_back(line); }
  progress_bar& run_bar() override { return run; }
  progress_bar& scan_bar() override { return scan; }
  void set_caption(std::string_view text) override { caption = text; }
  void set_status_text(std::string_view text) override { status_text = text; }
  void process_messages() override {
    // Counted before the callback, which therefore sees 1 on the first call.
    ++messages_processed;
    if (on_process_messages) on_process_messages();
  }
};

}  // namespace rekuper::testing
