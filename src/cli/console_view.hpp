#pragma once
// The run's controls on a console: the log goes to its stream line by line,
// as it is written, or, on a pipe or in a file, gathered (log_buffer.hpp):
// then every line of a run that copies or moves is written at once but those
// of files not identified, which tell of no transfer, and every line of a
// dry run within a tenth of a second. A progress line, where there is one, shows the caption
// and, while a container check runs, its status text and percentage. That
// line is redrawn at most a few dozen times a second and cleared at the
// end. A log whose reader has gone (a closed pipe) stops the run.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bar_range.hpp"
#include "console_output.hpp"
#include "log_buffer.hpp"
#include "run_view.hpp"

namespace rekuper::cli {

class console_view : public run_view {
 public:
  struct streams {
    console_output* log = nullptr;
    console_output* progress = nullptr;  // null: no progress line
    bool log_shares_terminal = false;    // the log and the progress line share a screen
    int columns = 80;
    // Clears the progress line and puts the cursor at its start, where the
    // terminal has no sequence for that (a console of older Windows); empty:
    // the sequence "\r\x1b[K" is written.
    std::function<void()> clear_line{};
    // Raised when the log's reader has gone: the run then ends as if
    // interrupted.
    std::atomic<bool>* stop_run = nullptr;
    // The log goes to a pipe or a file: its lines are gathered.
    bool log_buffered = false;
  };

  console_view(std::string input, std::string output, transfer choice, streams where);
  ~console_view() override;
  console_view(const console_view&) = delete;
  console_view& operator=(const console_view&) = delete;

  std::string input_folder() override { return input_; }
  std::vector<std::string> input_folders() override {
    return inputs_.empty() ? std::vector<std::string>{input_} : inputs_;
  }
  // Several input folders for one run; the first is input_folder().
  void set_input_folders(std::vector<std::string> folders) {
    inputs_ = std::move(folders);
    if (!inputs_.empty()) input_ = inputs_.front();
  }
  std::string output_folder() override { return output_; }
  bool tells_missing_output() override { return true; }
  transfer transfer_choice() override { return choice_; }
  run_options options() override { return options_; }
  void set_options(const run_options& options) { options_ = options; }
  void clear_log() override {}
  void append_log(std::string_view line) override;
  progress_bar& run_bar() override { return run_; }
  progress_bar& scan_bar() override { return scan_; }
  void set_caption(std::string_view text) override;
  void set_status_text(std::string_view text) override;
  void process_messages() override;

  // Writes what the log gathered and removes the progress line, if one is
  // shown.
  void finish();
  // The error of the first failed write of the log, 0 while none failed.
  int log_error() const { return log_error_; }
  // The log's reader has gone (a closed pipe): the run was stopped for it.
  bool log_lost() const { return log_lost_; }

  // What the progress line says now (empty: nothing to show).
  std::string progress_text() const;

 private:
  class bar : public progress_bar {
   public:
    explicit bar(console_view& owner) : owner_(owner) {}
    void set_min(std::int64_t value) override {
      range_.set_min(value);
      owner_.changed();
    }
    void set_max(std::int64_t value) override {
      range_.set_max(value);
      owner_.changed();
    }
    void set_position(std::int64_t value) override {
      range_.set_position(value);
      owner_.changed();
    }
    std::int64_t position() const override { return range_.position; }
    void set_visible(bool visible) override {
      visible_ = visible;
      owner_.changed();
    }
    bool visible() const { return visible_; }
    int percent() const { return range_.percent(); }

   private:
    console_view& owner_;
    bar_range range_{0, 100, 0};
    bool visible_ = false;
  };

  void changed() { dirty_ = true; }
  void took(int log_write_error);
  void draw();
  void erase();

  std::string input_;
  std::vector<std::string> inputs_;
  std::string output_;
  transfer choice_;
  run_options options_;
  streams where_;
  log_buffer log_;
  bar run_{*this};
  bar scan_{*this};
  std::string caption_;
  std::string status_text_;
  bool dirty_ = false;
  bool shown_ = false;
  int log_error_ = 0;
  bool log_ended_ = false;  // the log takes nothing more
  bool log_lost_ = false;
  std::string drawn_;
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace rekuper::cli
