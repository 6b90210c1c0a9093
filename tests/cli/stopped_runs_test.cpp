// rekuper-cli runs that do not come to their end: killed, interrupted, or
// writing into a pipe that is full or closed. What the report file says of
// them, what the log and the exit status say, and that nothing is left
// half moved.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "chk_samples.hpp"
#include "cli_process.hpp"
#include "temp_folder.hpp"
#include "watchdog.hpp"

namespace rekuper {
namespace {

using testing::cli_process;
using testing::lines_of;
using testing::read_file;
using testing::temp_folder;
using testing::to_bytes;
using testing::wait_for_text;
using testing::write_file;

std::string text_of(const std::string& path) {
  const auto content = read_file(path);
  return content ? std::string(content->begin(), content->end()) : std::string();
}

std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A folder of small pictures (enough of them, and their log lines
// overfill a pipe) and an output folder.
struct picture_folders {
  explicit picture_folders(int count) {
    char name[32];
    for (int i = 0; i < count; ++i) {
      std::snprintf(name, sizeof name, "FILE%04d.CHK", i);
      names.push_back(name);
      write_file(in + "/" + name, testing::jpeg_sample());
    }
  }
  temp_folder dir;
  std::string in = dir.folder("in");
  std::string out = dir.folder("out");
  std::vector<std::string> names;
};

// Files that take a while each: pictures, and documents the deep scan reads
// to their end.
void write_slow_folder(const std::string& folder) {
  char name[32];
  for (int i = 0; i < 24; ++i) {
    std::snprintf(name, sizeof name, "FILE%04d.CHK", i);
    write_file(folder + "/" + name,
               i % 2 == 0 ? testing::jpeg_sample() : testing::office_sample(3 * 1024 * 1024, 2 * 1024 * 1024 + i));
  }
}

// The "CHK-Dateien: n" of an interrupted log (0 when it has no statistics).
std::size_t examined_in(const std::string& log) {
  for (const std::string& line : lines_of(log))
    if (line.rfind("CHK-Dateien: ", 0) == 0) return std::stoul(line.substr(13));
  return 0;
}

// A run killed where it cannot have ended (its log stuck in a full pipe)
// leaves the report it wrote at its start, not one of an earlier run.
TEST(StoppedRuns, AKilledRunLeavesTheReportOfItsStart) {
  picture_folders f(3000);
  const temp_folder& dir = f.dir;
  const std::string &in = f.in, &out = f.out;
  const std::string report = dir / "r.json";
  write_file(report, to_bytes("an earlier run's report"));
  cli_process cli(dir, {"--report", report, in, out}, RLIM_INFINITY, cli_process::stdout_to::pipe);
  ASSERT_TRUE(wait_for_text(report, "\"run_state\": \"running\"")) << text_of(report);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  cli.signal(SIGKILL);
  EXPECT_EQ(cli.wait().signal, SIGKILL);
  const std::string json = text_of(report);
  EXPECT_NE(json.find("\"ended\": null,\n  \"run_state\": \"running\","), std::string::npos) << json;
  EXPECT_NE(json.find("\"files\": []"), std::string::npos) << json;
  EXPECT_NE(json.find("\"input_folders\": [\"" + in + "\"]"), std::string::npos) << json;
}

// An interrupted run rewrites its report with what it handled so far; CSV
// says so in every line.
TEST(StoppedRuns, AnInterruptedRunRewritesItsReportWithTheEntriesHandled) {
  for (const char* ending : {".json", ".csv"}) {
    SCOPED_TRACE(ending);
    temp_folder dir;
    const std::string in = dir.folder("in"), out = dir.folder("out");
    write_slow_folder(in);
    const std::string report = dir / (std::string("r") + ending);
    cli_process cli(dir, {"--move", "--report", report, in, out});
    ASSERT_TRUE(wait_for_text(dir / "stdout.txt", " --> "));
    cli.signal(SIGINT);
    const testing::child_result result = cli.wait();
    if (result.exit_status == 0) {
      std::cout << "[ note     ] the run ended before the signal came\n";
      continue;
    }
    ASSERT_EQ(result.exit_status, 130) << result.out;
    const std::string text = text_of(report);
    const std::size_t examined = examined_in(result.out);
    if (std::string(ending) == ".json") {
      EXPECT_NE(text.find("\"run_state\": \"interrupted\""), std::string::npos) << text;
      EXPECT_EQ(count_of(text, "\"filename\": "), examined) << text;
    } else {
      EXPECT_EQ(count_of(text, "\r\n"), examined + 1) << text;
      EXPECT_EQ(count_of(text, ",interrupted\r\n"), examined) << text;
    }
    // Every moved file is where its report line says.
    EXPECT_EQ(count_of(text, "moved"), dir.names("out").size()) << text;
  }
}

// Waits until the pipe of the program's stdout is as full as it gets: the
// program then waits in its write.
bool wait_until_full(int pipe) {
  for (int i = 0; i < 10000; ++i) {
    int held = 0;
    if (::ioctl(pipe, FIONREAD, &held) == 0 && held >= 60000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The sources of a move run stopped anywhere: each is whole in one of the
// folders, and no temporary file is left.
void expect_each_file_in_one_place(const temp_folder& dir, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const auto source = read_file(dir / ("in/" + name));
    const auto target = read_file(dir / ("out/" + name + ".jpg"));
    EXPECT_NE(source.has_value(), target.has_value()) << name;
    EXPECT_EQ(source ? *source : *target, testing::jpeg_sample()) << name;
  }
  for (const std::string& name : dir.names("out")) EXPECT_EQ(name.rfind(".rekuper-", 0), std::string::npos) << name;
}

// | head: the log's reader goes away; the run ends as an interruption does,
// with exit status 1, its report, and nothing half moved.
TEST(StoppedRuns, AClosedLogPipeEndsTheRunWithStatusOneAndItsReport) {
  const testing::watchdog guard("a run into a closed pipe", std::chrono::seconds(60));
  picture_folders f(3000);
  const temp_folder& dir = f.dir;
  const std::string &in = f.in, &out = f.out;
  const std::string report = dir / "r.csv";
  cli_process cli(dir, {"--move", "--report", report, in, out}, RLIM_INFINITY, cli_process::stdout_to::pipe);
  std::string seen;
  while (seen.find(" --> ") == std::string::npos) seen += cli.read_pipe(std::chrono::milliseconds(10));
  cli.close_pipe();
  const testing::child_result result = cli.wait();
  EXPECT_EQ(result.signal, 0) << "no SIGPIPE";
  EXPECT_EQ(result.exit_status, 1) << result.out;
  EXPECT_NE(result.out.find("rekuper-cli: Das Protokoll konnte nicht geschrieben werden: "), std::string::npos)
      << result.out;
  const std::string text = text_of(report);
  EXPECT_GT(count_of(text, ",interrupted\r\n"), 0u) << text;
  EXPECT_EQ(count_of(text, "\r\n"), count_of(text, ",interrupted\r\n") + 1);
  EXPECT_LT(dir.names("out").size(), 3000u) << "the run stopped";
  expect_each_file_in_one_place(dir, f.names);
}

// The log in a pipe is gathered, but a line that tells where a file went
// is on the pipe before the file is moved: with --move and no report the log
// is the only record of it. A signal then ends the run with 130, and what waited
// is written before it ends: every moved file has its line, and the lines of
// the files not identified are all there.
TEST(StoppedRuns, TheLineOfATransferIsOnThePipeWhileTheRunGoesOn) {
  const testing::watchdog guard("a run whose log is gathered", std::chrono::seconds(60));
  temp_folder dir;
  const std::string in = dir.folder("in");
  dir.folder("out");
  char name[32];
  std::vector<std::string> pictures, unknown;
  for (int i = 0; i < 3000; ++i) {
    std::snprintf(name, sizeof name, "FILE%04d.CHK", i);
    (i % 3 == 0 ? unknown : pictures).push_back(name);
    write_file(in + "/" + name, i % 3 == 0 ? testing::bytes(256, 0x01) : testing::jpeg_sample());
  }
  cli_process cli(dir, {"--move", "--extended", in, dir / "out"}, RLIM_INFINITY, cli_process::stdout_to::pipe);
  std::string log;
  while (log.find(" --> FILE0001.CHK als .jpg identifiziert\n") == std::string::npos) {
    const std::string part = cli.read_pipe(std::chrono::milliseconds(10));
    log += part;
    ASSERT_TRUE(!part.empty() || log.find("Ende :)") == std::string::npos) << log;
  }
  EXPECT_NE(log.find(" ??? FILE0000.CHK nicht erkannt\n --> FILE0001.CHK"), std::string::npos) << "in order";
  const auto line_of = [](const std::string& target) {
    return " --> " + target.substr(0, 12) + " als .jpg identifiziert\n";
  };
  // A file in the output folder had its line on the pipe before it came
  // there: what a kill would leave of the log names it.
  for (int look = 0; look < 5; ++look) {
    const std::vector<std::string> there = dir.names("out");
    log += cli.read_pipe();
    for (const std::string& target : there) EXPECT_NE(log.find(line_of(target)), std::string::npos) << target;
  }
  cli.signal(SIGTERM);
  for (std::string part; !(part = cli.read_pipe(std::chrono::seconds(5))).empty();) log += part;
  const testing::child_result result = cli.wait();
  EXPECT_EQ(result.exit_status, 130) << "the run was still going when the line came\n" << log;
  const std::vector<std::string> lines = lines_of(log);
  ASSERT_NE(std::find(lines.begin(), lines.end(), " !!! Abgebrochen"), lines.end()) << log;
  EXPECT_EQ(lines.back(), std::string(26, '-'));
  const std::vector<std::string> moved = dir.names("out");
  EXPECT_LT(moved.size(), pictures.size()) << "the run stopped";
  for (const std::string& target : moved)
    EXPECT_NE(log.find(line_of(target)), std::string::npos) << target;
  const std::size_t examined = examined_in(log);
  std::size_t unknown_examined = 0;
  for (const std::string& entry : unknown)
    if (std::stoul(entry.substr(4, 4)) < examined) {
      ++unknown_examined;
      EXPECT_NE(log.find(" ??? " + entry + " nicht erkannt\n"), std::string::npos) << entry;
    }
  EXPECT_EQ(count_of(log, " ??? "), unknown_examined);
}

// A signal while the log waits for a reader that does not read: a second
// at most, then the run ends with 130 and drops the rest of its log; a
// reader that resumes within the second gets every line whole, up to the
// end of the interrupted log.
TEST(StoppedRuns, ASignalDuringABlockedLogWriteEndsTheRunWithinASecond) {
  const testing::watchdog guard("a run whose log is blocked", std::chrono::seconds(60));
  for (const bool resume : {false, true}) {
    SCOPED_TRACE(resume ? "the reader resumes" : "the reader never resumes");
    picture_folders f(3000);
    const temp_folder& dir = f.dir;
    const std::string &in = f.in, &out = f.out;
    const std::string report = dir / "r.json";
    cli_process cli(dir, {"--move", "--report", report, in, out}, RLIM_INFINITY, cli_process::stdout_to::pipe);
    ASSERT_TRUE(wait_until_full(cli.pipe()));
    cli.signal(SIGINT);
    std::string log;
    if (resume) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      for (std::string part; !(part = cli.read_pipe(std::chrono::seconds(5))).empty();) log += part;
    }
    const testing::child_result result = cli.wait();
    if (!resume) log = cli.read_pipe();
    EXPECT_EQ(result.exit_status, 130) << result.out;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n') << "whole lines only";
    const std::vector<std::string> lines = lines_of(log);
    const auto abandoned = std::find(lines.begin(), lines.end(), " !!! Abgebrochen");
    EXPECT_EQ(abandoned != lines.end(), resume);
    if (resume && abandoned != lines.end()) {
      EXPECT_EQ(lines.back(), std::string(26, '-'));
    }
    EXPECT_NE(text_of(report).find("\"run_state\": \"interrupted\""), std::string::npos);
    expect_each_file_in_one_place(dir, f.names);
  }
}

// --report -: a stdout that is closed gets no report, and the exit status
// says so; one that blocks gives up a second after a signal.
TEST(StoppedRuns, AReportOnAClosedOrBlockedStdoutIsNoReport) {
  const testing::watchdog guard("a report on a blocked stdout", std::chrono::seconds(60));
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "blocked" : "closed");
    picture_folders f(blocked ? 3000 : 3);
    const temp_folder& dir = f.dir;
    const std::string &in = f.in, &out = f.out;
    cli_process cli(dir, {"--report", "-", in, out}, RLIM_INFINITY, cli_process::stdout_to::pipe);
    if (blocked) {
      ASSERT_TRUE(wait_until_full(cli.pipe()));
      cli.signal(SIGTERM);
    } else {
      cli.close_pipe();
    }
    const testing::child_result result = cli.wait();
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, 1) << result.out;
    EXPECT_NE(result.out.find("P.S. Hoffentlich konnte ich dir helfen!\n"
                              "rekuper-cli: Der Bericht konnte nicht geschrieben werden: "),
              std::string::npos)
        << result.out;
  }
}

}  // namespace
}  // namespace rekuper
