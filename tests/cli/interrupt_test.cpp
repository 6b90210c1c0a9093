// rekuper-cli stopped from outside: killed (SIGKILL) and interrupted
// (SIGINT, SIGTERM, SIGHUP) at random moments, and run under a limit of the
// file size (ulimit -f). Whatever the moment, every source byte is still in
// the input folder or in a complete file under a final name in the output
// folder, and no final name holds a part of a file; an interrupted run
// leaves no temporary file, ends its log with " !!! Abgebrochen" and its
// statistics, and exits with 130.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "chk_samples.hpp"
#include "cli_process.hpp"
#include "fat_mount.hpp"
#include "temp_folder.hpp"
#include "temporary_names.hpp"
#include "watchdog.hpp"

namespace rekuper {
namespace {

using testing::bytes;
using testing::read_file;
using testing::temp_folder;
using testing::write_file;

using testing::child_result;
using testing::cli_process;
using testing::lines_of;

// Waits until the program has written its first log line: by then it has
// set up its handlers.
bool wait_for_start(const temp_folder& scratch) {
  return testing::wait_for_text(scratch / "stdout.txt", {}, std::chrono::seconds(2));
}

const std::string separator(26, '-');

// The folder of a run: small pictures and documents, files the deep scan
// reads to their end, and nothing known, by name with the extension found.
struct sample_file {
  std::string name;
  bytes content;
  std::string extension;  // empty: not identified
};

std::vector<sample_file> make_samples() {
  std::vector<sample_file> samples;
  char name[32];
  for (int i = 0; i < 24; ++i) {
    std::snprintf(name, sizeof name, "FILE%04d.CHK", i);
    switch (i % 4) {
      case 0: {
        bytes picture = testing::jpeg_sample();
        picture.resize(64 * 1024 + i, static_cast<std::uint8_t>(i));
        samples.push_back({name, picture, ".jpg"});
        break;
      }
      case 1:
        samples.push_back({name, testing::office_sample((2 + i % 3) * 1024 * 1024, 1024 * 1024 + i), ".doc"});
        break;
      case 2:
        samples.push_back({name, testing::pdf_sample(), ".pdf"});
        break;
      default:
        samples.push_back({name, testing::unknown_sample(), ""});
    }
  }
  return samples;
}

// The checks after a run that may have been stopped anywhere. Returns the
// names of temporary files left in the output folder. reservations: a move
// onto exFAT may be killed between reserving a target's name with an empty
// file and renaming its temporary over it.
std::vector<std::string> check_nothing_lost(const std::vector<sample_file>& samples, const std::string& in,
                                            const std::string& out, bool move, bool reservations = false) {
  std::map<std::string, const sample_file*> by_target;
  for (const sample_file& s : samples) {
    SCOPED_TRACE(s.name);
    const auto source = read_file(in + "/" + s.name);
    const auto target = s.extension.empty() ? std::nullopt : read_file(out + "/" + s.name + s.extension);
    if (source) {
      EXPECT_EQ(*source, s.content) << "a source is whole or gone";
    }
    if (!move || s.extension.empty()) {
      EXPECT_TRUE(source.has_value()) << "a copied or unknown file stays";
    } else {
      EXPECT_TRUE(source || target) << "a moved file is in one of the folders";
    }
    if (!s.extension.empty()) by_target[s.name + s.extension] = &s;
  }
  std::vector<std::string> temporaries;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    const std::string name = entry.path().filename();
    if (is_temporary_name(name)) {
      temporaries.push_back(name);
      continue;
    }
    const auto found = by_target.find(name);
    if (found == by_target.end()) {
      ADD_FAILURE() << "unknown file in the output folder: " << name;
      continue;
    }
    const auto content = read_file(entry.path());
    if (reservations && content && content->empty()) {
      bool beside = false;
      for (const auto& other : std::filesystem::directory_iterator(out))
        beside = beside || temporary_of(other.path().filename().string(), name).has_value();
      if (beside) continue;
    }
    EXPECT_EQ(content, found->second->content) << "a final name holds the whole file: " << name;
  }
  return temporaries;
}

// The log of a run stopped by a signal: " !!! Abgebrochen", the separator,
// the statistics of what was examined (if anything) and the separator.
void check_interrupted_log(const std::string& out) {
  const std::vector<std::string> lines = lines_of(out);
  const auto abandoned = std::find(lines.begin(), lines.end(), " !!! Abgebrochen");
  ASSERT_NE(abandoned, lines.end()) << out;
  ASSERT_NE(abandoned + 1, lines.end());
  EXPECT_EQ(*(abandoned + 1), separator);
  const std::vector<std::string> rest(abandoned + 2, lines.end());
  if (!rest.empty()) {
    ASSERT_GE(rest.size(), 5u) << out;
    EXPECT_EQ(rest.front(), "Statistik");
    EXPECT_EQ(rest[1].rfind("CHK-Dateien: ", 0), 0u);
    EXPECT_EQ(rest.back(), separator);
  }
  EXPECT_EQ(out.find("Ende :)"), std::string::npos);
}

TEST(Interrupt, EachStopSignalEndsTheLogAndExitsWith130) {
  const std::vector<sample_file> samples = make_samples();
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    temp_folder dir;
    const std::string in = dir.folder("in"), out = dir.folder("out");
    for (const sample_file& s : samples) write_file(in + "/" + s.name, s.content);
    // The signal comes once the log shows that the run is under way (on a
    // loaded machine the start alone may take a while).
    cli_process cli(dir, {in, out});
    ASSERT_TRUE(testing::wait_for_text(dir / "stdout.txt", " --> ", std::chrono::seconds(20))) << "the run never began";
    cli.signal(signal_number);
    const child_result result = cli.wait();
    if (result.exit_status == 0) {
      std::cout << "[ note     ] the run ended before the signal came\n";
      continue;
    }
    EXPECT_EQ(result.exit_status, 130) << result.out;
    check_interrupted_log(result.out);
    EXPECT_TRUE(check_nothing_lost(samples, in, out, false).empty()) << "no temporary file is left";
  }
}

TEST(Interrupt, KilledOrInterruptedAtRandomMomentsNothingIsLost) {
  const testing::watchdog guard("the kill test", std::chrono::seconds(240));
  const std::vector<sample_file> samples = make_samples();
  temp_folder base;
  const bool other_file_system = ::access("/dev/shm", W_OK) == 0;

  // How long a whole run takes here: the moments are spread over it.
  auto run_length = [&](bool move) {
    temp_folder dir;
    const std::string in = dir.folder("in"), out = dir.folder("out");
    for (const sample_file& s : samples) write_file(in + "/" + s.name, s.content);
    cli_process cli(dir, {move ? "--move" : "--", in, out});
    EXPECT_TRUE(wait_for_start(dir));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(cli.wait().exit_status, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  };
  auto length = std::chrono::microseconds::max();
  for (int i = 0; i < 3; ++i) length = std::min({length, run_length(false), run_length(true)});
  std::cout << "[ figures  ] a whole run takes " << length.count() << " µs after its start\n";

  std::mt19937 random(20240613);
  int interrupted = 0, finished = 0, killed = 0;
  constexpr int kills_per_signal = 30;
  // On a busy machine a signal may come only after a short run has ended:
  // more rounds then, until enough runs were interrupted in their midst.
  auto more_rounds = [&](int round) {
    return round < 2 * kills_per_signal || (interrupted <= kills_per_signal / 3 && round < 8 * kills_per_signal);
  };
  for (int round = 0; more_rounds(round); ++round) {
    const int signal_number = round % 2 == 0 ? SIGKILL : SIGINT;
    const bool move = (round / 2) % 2 == 1;
    const bool across = other_file_system && (round / 4) % 2 == 1;
    const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(0, length.count())(random));
    SCOPED_TRACE(std::string(strsignal(signal_number)) + (move ? ", move" : ", copy") +
                 (across ? " to another file system" : "") + " after " + std::to_string(delay.count()) + " µs");
    temp_folder dir;
    std::optional<temp_folder> there;
    if (across) there.emplace("/dev/shm");
    const std::string in = dir.folder("in"), out = across ? there->path() : dir.folder("out");
    for (const sample_file& s : samples) write_file(in + "/" + s.name, s.content);

    cli_process cli(dir, {move ? "--move" : "--", in, out});
    // A kill may come at any moment; an interruption once the program can
    // take it (before, SIGINT ends a program as it ends any).
    if (signal_number == SIGINT) {
      EXPECT_TRUE(wait_for_start(dir));
    }
    std::this_thread::sleep_for(delay);
    cli.signal(signal_number);
    const child_result result = cli.wait();
    const std::vector<std::string> temporaries = check_nothing_lost(samples, in, out, move);
    if (signal_number == SIGKILL) {
      ++killed;
      continue;
    }
    EXPECT_TRUE(temporaries.empty()) << "an interrupted run leaves no temporary file: " << temporaries.front();
    if (result.exit_status == 130) {
      ++interrupted;
      check_interrupted_log(result.out);
    } else if (result.exit_status == 0) {
      ++finished;  // done before the signal came
    } else {
      ADD_FAILURE() << "exit " << result.exit_status << ", signal " << result.signal << "\n" << result.out;
    }
    if (::testing::Test::HasFailure()) break;
  }
  std::cout << "[ figures  ] " << killed << " runs killed, " << interrupted << " interrupted, " << finished
            << " finished before the signal\n";
  EXPECT_GT(interrupted, kills_per_signal / 3) << "the moments missed the runs";
}

// A move onto exFAT (through FUSE: no exclusive rename, no hard links) killed
// at random moments, then run again to its end: afterwards every identified
// file is whole under its final name, its source gone or (where the kill came
// after the copy took its name) the same file still, and no empty
// reservation of a target is left under a final name.
TEST(Interrupt, AMoveOntoExfatKilledAnywhereIsFinishedByASecondRun) {
  const testing::watchdog guard("the kill test onto exFAT", std::chrono::seconds(240));
  temp_folder base;
  testing::fat_mount stick(testing::fat_kind::exfat_through_fuse, base / "stick.img", base.folder("stick"), 64);
  if (!stick.ok()) GTEST_SKIP() << stick.why_not();
  std::vector<sample_file> samples = make_samples();
  samples.resize(8);
  auto fill = [&](const std::string& in) {
    for (const sample_file& s : samples) write_file(in + "/" + s.name, s.content);
  };
  auto length = std::chrono::microseconds::max();
  for (int i = 0; i < 2; ++i) {
    temp_folder dir;
    fill(dir.folder("in"));
    const std::string out = base.folder("stick/length" + std::to_string(i));
    cli_process cli(dir, {"--move", dir / "in", out});
    EXPECT_TRUE(wait_for_start(dir));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(cli.wait().exit_status, 0);
    length = std::min(length, std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - started));
    std::filesystem::remove_all(out);  // the stick holds one round at a time
  }
  std::cout << "[ figures  ] a whole move onto exFAT takes " << length.count() << " µs after its start\n";

  std::mt19937 random(20270102);
  int taken_up = 0;
  for (int round = 0; round < 16; ++round) {
    const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(0, length.count())(random));
    SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " µs");
    temp_folder dir;
    const std::string in = dir.folder("in");
    const std::string out = base.folder("stick/round" + std::to_string(round));
    fill(in);
    {
      cli_process killed(dir, {"--move", in, out});
      std::this_thread::sleep_for(delay);
      killed.signal(SIGKILL);
      killed.wait();
    }
    check_nothing_lost(samples, in, out, true, true);
    cli_process again(dir, {"--move", in, out});
    const child_result second = again.wait();
    if (second.out.find(" !!! Reste eines abgebrochenen Laufs entfernt: ") != std::string::npos) ++taken_up;
    for (const std::string& line : lines_of(second.out)) {
      if (line.rfind(" !!! ", 0) != 0 || line.find("aus einem abgebrochenen Lauf") != std::string::npos ||
          line.rfind(" !!! Reste eines abgebrochenen Laufs entfernt: ", 0) == 0)
        continue;
      EXPECT_EQ(line, " !!! Verschieben fehlgeschlagen: Zieldatei existiert bereits") << second.out;
    }
    for (const sample_file& s : samples) {
      if (s.extension.empty()) continue;
      SCOPED_TRACE(s.name);
      EXPECT_EQ(read_file(out + "/" + s.name + s.extension), s.content) << "the file is in place, whole";
      const auto source = read_file(in + "/" + s.name);
      if (source) {
        EXPECT_EQ(*source, s.content);
      }
    }
    std::filesystem::remove_all(out);
    if (::testing::Test::HasFailure()) break;
  }
  std::cout << "[ figures  ] " << taken_up << " second runs took up what a killed one had left\n";
}

TEST(Interrupt, AFileSizeLimitFailsTheCopyInsteadOfEndingTheRun) {
  temp_folder dir;
  const std::string in = dir.folder("in"), out = dir.folder("out");
  write_file(in + "/A.CHK", testing::office_sample(3 * 1024 * 1024, 1024 * 1024));
  write_file(in + "/B.CHK", testing::pdf_sample());
  cli_process cli(dir, {in, out}, 1024 * 1024);
  const child_result result = cli.wait();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 1);
  const std::vector<std::string> lines = lines_of(result.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), " !!! Kopieren fehlgeschlagen: Datei zu groß"), lines.end())
      << result.out;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "davon nicht übertragen: 1"), lines.end()) << result.out;
  EXPECT_EQ(dir.names("out"), std::vector<std::string>{"B.CHK.pdf"});
}

}  // namespace
}  // namespace rekuper
