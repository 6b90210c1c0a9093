// The console view: log lines on one stream, the progress line on another.

#include "console_view.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "file_system.hpp"

namespace rekuper::cli {
namespace {

// A stream that keeps what is written to it, or fails every write with
// `error`.
class captured_stream final : public console_output {
 public:
  int write(std::string_view part) override {
    ++writes;
    if (error != 0) return error;
    text_ += part;
    return 0;
  }
  console_output* file() { return this; }
  std::string text() const { return text_; }
  int error = 0;
  int writes = 0;

 private:
  std::string text_;
};

constexpr std::string_view erase = "\r\x1b[K";

TEST(ConsoleView, LogLinesAreWrittenAndFlushedOneByOne) {
  captured_stream log;
  console_view view("in", "out", transfer::move, {log.file(), nullptr, false, 80});
  EXPECT_EQ(view.input_folder(), "in");
  EXPECT_EQ(view.output_folder(), "out");
  EXPECT_EQ(view.transfer_choice(), transfer::move);
  view.append_log("Geht los...");
  EXPECT_EQ(log.text(), "Geht los...\n");
  view.clear_log();  // a console keeps what it has printed
  view.append_log(" --> Ä.CHK als .jpg identifiziert");
  EXPECT_EQ(log.text(), "Geht los...\n --> Ä.CHK als .jpg identifiziert\n");
  view.set_caption("Bearbeite Datei 1 von 1");
  view.process_messages();  // no progress stream: nothing to draw anywhere
  EXPECT_EQ(view.log_error(), 0);
}

TEST(ConsoleView, ProgressShowsCaptionAndRunningCheckAndIsErased) {
  captured_stream log, progress;
  console_view view("in", "out", transfer::copy, {log.file(), progress.file(), false, 80});
  view.process_messages();
  EXPECT_EQ(progress.text(), "");  // nothing to show yet

  view.set_caption("Bearbeite Datei 1 von 2");
  view.process_messages();
  EXPECT_EQ(progress.text(), std::string(erase) + "Bearbeite Datei 1 von 2");

  view.set_status_text("Prüfe auf Office-Dokument...");
  progress_bar& scan = view.scan_bar();
  scan.set_min(0);
  scan.set_max(200);
  scan.set_position(50);
  scan.set_visible(true);
  EXPECT_EQ(view.progress_text(), "Bearbeite Datei 1 von 2  Prüfe auf Office-Dokument... 25 %");
  scan.set_visible(false);
  EXPECT_EQ(view.progress_text(), "Bearbeite Datei 1 von 2");  // the status text stays, but no check runs

  view.finish();
  const std::string all = progress.text();
  ASSERT_GE(all.size(), erase.size());
  EXPECT_EQ(all.substr(all.size() - erase.size()), erase);
  EXPECT_EQ(log.text(), "");
}

TEST(ConsoleView, LogOnTheSameTerminalClearsTheProgressLineFirst) {
  captured_stream both;
  console_view view("in", "out", transfer::copy, {both.file(), both.file(), true, 80});
  view.set_caption("Bearbeite Datei 1 von 2");
  view.process_messages();
  view.append_log("Zeile");
  EXPECT_EQ(both.text(), std::string(erase) + "Bearbeite Datei 1 von 2" + std::string(erase) + "Zeile\n");
  view.process_messages();  // drawn again under the line
  EXPECT_EQ(both.text().substr(both.text().size() - 23), "Bearbeite Datei 1 von 2");
}

TEST(ConsoleView, ProgressLineFitsTheTerminalWidthWithoutCuttingACharacter) {
  captured_stream progress;
  console_view view("in", "out", transfer::copy, {nullptr, progress.file(), false, 12});
  view.set_status_text("Prüfe auf HTML-Dokument...");
  view.scan_bar().set_visible(true);
  view.process_messages();
  EXPECT_EQ(progress.text(), std::string(erase) + "Prüfe auf H");  // 11 characters, the ü whole
}

// A console without terminal sequences: the line is cleared through the
// given call (here it marks the stream), and no escape sequence is written.
TEST(ConsoleView, WithoutTerminalSequencesTheLineIsClearedThroughTheConsole) {
  captured_stream both;
  console_view::streams where{both.file(), both.file(), true, 80};
  where.clear_line = [&] { both.write("<clear>"); };
  console_view view("in", "out", transfer::copy, where);
  view.set_caption("Bearbeite Datei 1 von 2");
  view.process_messages();
  view.append_log("Zeile");
  view.process_messages();
  view.finish();
  EXPECT_EQ(both.text(), "<clear>Bearbeite Datei 1 von 2<clear>Zeile\n<clear>Bearbeite Datei 1 von 2<clear>");
}

// A log whose reader has gone stops the run and takes no more lines; a log
// that fails otherwise (a full disk) keeps the run going and is told at its
// end.
TEST(ConsoleView, ALogWhoseReaderHasGoneStopsTheRun) {
  for (const int error : {EPIPE, ENOSPC}) {
    SCOPED_TRACE(error);
    captured_stream log;
    std::atomic<bool> stop{false};
    console_view::streams where{log.file(), nullptr, false, 80};
    where.stop_run = &stop;
    console_view view("in", "out", transfer::copy, where);
    view.append_log("Geht los...");
    log.error = error;
    view.append_log("lost");
    view.append_log("lost too");
    EXPECT_EQ(view.log_error(), error == EPIPE ? error_write_failed : error);  // as the log tells them
    EXPECT_EQ(view.log_lost(), error == EPIPE);
    EXPECT_EQ(stop.load(), error == EPIPE);
    EXPECT_EQ(log.writes, error == EPIPE ? 2 : 3);
    EXPECT_EQ(log.text(), "Geht los...\n");
  }
}

// On a pipe or in a file the log is gathered: a run that copies or moves
// writes each line at once but those of files not identified (which go with
// the next line written), a dry run
// writes nothing before it pauses a tenth of a second after its first line
// or ends; the end writes everything, in order.
TEST(ConsoleView, ABufferedLogWritesTransfersAtOnceAndTheRestByTheEnd) {
  struct case_ {
    transfer choice;
    bool dry_run;
    std::string written_before_end;
    int writes;
  };
  const std::string header = "Geht los...\n";
  const std::string unknown = " ??? FILE0000.CHK nicht erkannt\n";
  const std::string found = " --> FILE0001.CHK als .jpg identifiziert\n";
  const std::string unknown_after = " ??? FILE0002.CHK nicht erkannt\n";
  for (const case_& c : {case_{transfer::copy, false, header + unknown + found, 3},
                         case_{transfer::move, false, header + unknown + found, 3},
                         case_{transfer::copy, true, "", 1}}) {
    SCOPED_TRACE(c.dry_run ? "dry run" : c.choice == transfer::copy ? "copy" : "move");
    captured_stream log;
    console_view::streams where{log.file(), nullptr, false, 80};
    where.log_buffered = true;
    console_view view("in", "out", c.choice, where);
    run_options options;
    options.dry_run = c.dry_run;
    view.set_options(options);
    for (const std::string& line : {header, unknown, found, unknown_after})
      view.append_log(line.substr(0, line.size() - 1));
    view.process_messages();  // well within the wait
    EXPECT_EQ(log.text(), c.written_before_end);
    view.finish();
    EXPECT_EQ(log.text(), header + unknown + found + unknown_after);
    EXPECT_EQ(log.writes, c.writes);
  }
}

}  // namespace
}  // namespace rekuper::cli
