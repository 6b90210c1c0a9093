#include "console_view.hpp"

#include <cerrno>

#include "file_system.hpp"
#include "messages.hpp"

namespace rekuper::cli {

namespace {

constexpr auto redraw_interval = std::chrono::milliseconds(40);
constexpr std::string_view erase_line = "\r\x1b[K";

// The text cut to at most `columns` characters (UTF-8 sequences kept whole).
std::string fit(std::string text, int columns) {
  int characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++characters > columns) {
      text.resize(i);
      break;
    }
  }
  return text;
}

}  // namespace

console_view::console_view(std::string input, std::string output, transfer choice, streams where)
    : input_(std::move(input)),
      output_(std::move(output)),
      choice_(choice),
      where_(where),
      log_(where.log, where.log_buffered) {}

console_view::~console_view() { finish(); }

void console_view::append_log(std::string_view line) {
  if (log_ended_) return;
  if (shown_ && where_.log_shares_terminal) {
    erase();  // the line comes back at the next redraw
    dirty_ = true;
  }
  std::string text(line);
  text += '\n';
  // With copies or moves the log may be the only record of where files
  // went: such lines do not wait.
  const bool transfers = choice_ != transfer::none && !options_.dry_run;
  took(log_.add(text, transfers && !line.starts_with(not_identified_mark)));
}

void console_view::took(int error) {
  if (error == 0) return;
  if (log_error_ == 0) log_error_ = stream_write_fault(error);
  if (error == EPIPE || error == error_abandoned) {
    log_ended_ = true;
    log_lost_ = error == EPIPE;
    if (log_lost_ && where_.stop_run != nullptr) where_.stop_run->store(true, std::memory_order_relaxed);
  }
}

void console_view::set_caption(std::string_view text) {
  caption_ = text;
  dirty_ = true;
}

void console_view::set_status_text(std::string_view text) {
  status_text_ = text;
  dirty_ = true;
}

std::string console_view::progress_text() const {
  std::string text = caption_;
  if (scan_.visible()) {
    if (!text.empty()) text += "  ";
    text += status_text_;
    text += ' ';
    text += std::to_string(scan_.percent());
    text += " %";
  }
  return text;
}

void console_view::process_messages() {
  if (!log_ended_) took(log_.due());
  if (where_.progress == nullptr || !dirty_) return;
  const auto now = std::chrono::steady_clock::now();
  if (shown_ && now - last_draw_ < redraw_interval) return;
  last_draw_ = now;
  draw();
}

void console_view::draw() {
  dirty_ = false;
  std::string text = fit(progress_text(), where_.columns - 1);
  if (shown_ && text == drawn_) return;
  if (text.empty()) {
    erase();
    return;
  }
  std::string out;
  if (where_.clear_line) where_.clear_line();
  else out = erase_line;
  out += text;
  where_.progress->write(out);
  drawn_ = std::move(text);
  shown_ = true;
}

void console_view::erase() {
  if (!shown_) return;
  if (where_.clear_line) where_.clear_line();
  else where_.progress->write(erase_line);
  shown_ = false;
  drawn_.clear();
}

void console_view::finish() {
  if (!log_ended_) took(log_.flush());
  if (where_.progress != nullptr) erase();
}

}  // namespace rekuper::cli
