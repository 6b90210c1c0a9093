// Whole runs onto the file systems of USB sticks: FAT and exFAT, through
// FUSE and through the kernel's drivers, each in an image of its own. They
// keep no permission bits, have no hard links and no exclusive rename, and
// do not tell upper from lower case. Copies and moves into them, within
// them, with names that differ only in case, and until they are full.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chk_samples.hpp"
#include "failing_os_calls.hpp"
#include "fat_mount.hpp"
#include "linux_file_system.hpp"
#include "recording_view.hpp"
#include "recovery.hpp"
#include "run_log.hpp"
#include "temp_folder.hpp"
#include "watchdog.hpp"

namespace rekuper {
namespace {

using testing::bytes;
using testing::fat_kind;
using testing::fat_mount;
using testing::parse_run_log;
using testing::parsed_log;
using testing::read_file;
using testing::recording_view;
using testing::temp_folder;
using testing::to_bytes;
using testing::write_file;

struct run_result {
  parsed_log log;
  run_totals totals;
};

run_result run_over(const std::string& in, const std::string& out, int choice) {
  linux_file_system files;
  recording_view view;
  view.input = in;
  view.output = out;
  view.choice = choice;
  recovery run(view, files);
  run.run();
  run_result result{parse_run_log(view.log, choice, run.totals()), run.totals()};
  for (const auto& problem : result.log.problems) ADD_FAILURE() << problem;
  return result;
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bytes picture(char mark) {
  bytes content = testing::jpeg_sample();
  content.push_back(static_cast<std::uint8_t>(mark));
  return content;
}

class FatDisk : public ::testing::TestWithParam<fat_kind> {
 protected:
  void SetUp() override {
    stick_.emplace(GetParam(), root_ / "stick.img", root_.folder("stick"), 32);
    if (!stick_->ok()) GTEST_SKIP() << stick_->why_not();
  }
  void TearDown() override { stick_.reset(); }

  std::string on_stick(const std::string& name) const {
    const std::string path = root_ / "stick" + "/" + name;
    std::filesystem::create_directories(path);
    return path;
  }

  temp_folder root_;
  std::optional<fat_mount> stick_;
};

TEST_P(FatDisk, NamesThatDifferOnlyInCaseNeverBecomeOneFile) {
  const testing::watchdog guard(testing::describe(GetParam()));
  const std::string in = root_.folder("in");
  write_file(in + "/PIC0000.CHK", picture('1'));
  write_file(in + "/Pic0000.Chk", picture('2'));
  write_file(in + "/pic0000.chk", picture('3'));
  for (const int choice : {0, 1}) {
    SCOPED_TRACE(choice == 0 ? "copy" : "move");
    const std::string out = on_stick(choice == 0 ? "copied" : "moved");
    const run_result run = run_over(in, out, choice);
    EXPECT_EQ(run.log.identified.size(), 3u);
    const std::string why =
        choice == 0 ? "Zieldatei wurde in diesem Lauf schon geschrieben" : "Zieldatei existiert bereits";
    EXPECT_EQ(run.log.transfer_failed,
              (std::map<std::string, std::string>{{"Pic0000.Chk", why}, {"pic0000.chk", why}}));
    EXPECT_EQ(read_file(out + "/PIC0000.CHK.jpg"), picture('1'));
    EXPECT_EQ(names_in(out), std::vector<std::string>{"PIC0000.CHK.jpg"});
    EXPECT_EQ(read_file(in + "/Pic0000.Chk"), picture('2'));
    EXPECT_EQ(read_file(in + "/pic0000.chk"), picture('3'));
  }
}

// The input folders of a run given as a list, as rekuper-cli takes them.
class several_inputs : public recording_view {
 public:
  std::vector<std::string> inputs;
  std::vector<std::string> input_folders() override { return inputs; }
};

// Spellings that only a folder ignoring case takes for one: in folders of
// their own, beyond ASCII, and as two input folders. Whatever the stick
// makes of them, a copy that the log calls done holds its own file.
TEST_P(FatDisk, NoCopyOfARunReplacesAnotherOfItUnderAnySpelling) {
  const testing::watchdog guard(testing::describe(GetParam()));
  const struct {
    const char* name;
    std::vector<std::array<std::string, 3>> files;  // input folder below "in", entry name, name in the log
    bool recursive;
    bool several;  // each top folder an input of its own
  } cases[] = {
      {"subfolders A and a", {{"A", "X.CHK", "A/X.CHK"}, {"a", "X.CHK", "a/X.CHK"}}, true, false},
      {"names beyond ASCII", {{"", "\u00c4.CHK", "\u00c4.CHK"}, {"", "\u00e4.CHK", "\u00e4.CHK"}}, false, false},
      {"two inputs",
       {{"FUNDST\u00dcCK", "X.CHK", "FUNDST\u00dcCK/X.CHK"}, {"fundst\u00fcck", "X.CHK", "fundst\u00fcck-2/X.CHK"}},
       false,
       true},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = root_.folder("in" + std::to_string(++round));
    const std::string out = on_stick("out" + std::to_string(round));
    several_inputs view;
    std::map<std::string, bytes> content;  // by shown name
    char mark = 'a';
    for (const auto& [folder, name, shown] : c.files) {
      const std::string where = folder.empty() ? in : in + "/" + folder;
      std::filesystem::create_directories(where);
      write_file(where + "/" + name, picture(mark));
      content[shown] = picture(mark++);
      if (c.several && (view.inputs.empty() || view.inputs.back() != where)) view.inputs.push_back(where);
    }
    if (!c.several) view.inputs = {in};
    view.output = out;
    view.chosen.recursive = c.recursive;
    linux_file_system files;
    recovery run(view, files);
    run.run();
    const run_report& report = run.report();
    ASSERT_EQ(report.entries.size(), c.files.size());
    int copied = 0;
    std::set<std::string> reasons;
    for (const report_entry& entry : report.entries) {
      SCOPED_TRACE(entry.filename);
      if (entry.action == entry_action::failed) {
        reasons.insert(entry.error);
        continue;
      }
      ASSERT_EQ(entry.action, entry_action::copied);
      ++copied;
      EXPECT_EQ(read_file(out + "/" + entry.target), content.at(entry.filename))
          << "a copy the run calls done holds its own file";
    }
    if (copied == 0 && reasons.size() == 1 && !reasons.count("Zieldatei wurde in diesem Lauf schon geschrieben")) {
      std::cout << "[ skipped  ] " << c.name << ": the stick refuses these names (" << *reasons.begin() << ")\n";
      continue;
    }
    EXPECT_GE(copied, 1);
    for (const std::string& reason : reasons) EXPECT_EQ(reason, "Zieldatei wurde in diesem Lauf schon geschrieben");
  }
}

// A move from the stick to another file system, whose source gets another
// file under its name while it is copied: the stick's own numbering of its
// files (FUSE's, by name) still tells the file copied from the one that came.
// Saved long ago, as lost files are: a driver that stamps a renamed file
// with the present must not make it look written to.
void date_long_ago(const std::string& path) {
  const struct timespec long_ago[2] = {{1577880000, 0}, {1577880000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
}

TEST_P(FatDisk, AMoveOffTheStickRemovesOnlyTheFileCopied) {
  const testing::watchdog guard(testing::describe(GetParam()));
  const std::string in = on_stick("FOUND.000");
  const std::string out = root_.folder("out");
  const bytes original = testing::office_sample(1024 * 1024, 512 * 1024);
  const bytes newer = picture('n');
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced during the copy" : "unchanged");
    std::filesystem::remove(out + "/A.CHK.doc");
    write_file(in + "/A.CHK", original);
    date_long_ago(in + "/A.CHK");
    testing::failing_os_calls calls;
    calls.shorten("copy_file_range", 64 * 1024);
    calls.shorten("sendfile", 64 * 1024);
    calls.shorten("write", 64 * 1024);
    bool done = !replaced;
    calls.before_call = [&](const std::string& kind, int) {
      if (done || (kind != "copy_file_range" && kind != "sendfile" && kind != "write")) return;
      done = true;
      write_file(in + "/A.CHK.new", newer);
      ASSERT_EQ(std::rename((in + "/A.CHK.new").c_str(), (in + "/A.CHK").c_str()), 0);
    };
    linux_file_system files(calls);
    open_outcome examined = files.open_for_reading(in + "/A.CHK");
    ASSERT_TRUE(examined.file);
    const int error = files.move_examined(std::move(examined.file), in + "/A.CHK", out + "/A.CHK.doc");
    if (!replaced) {
      EXPECT_EQ(error, 0);
      EXPECT_EQ(read_file(out + "/A.CHK.doc"), original);
      EXPECT_FALSE(testing::exists_entry(in + "/A.CHK"));
      continue;
    }
    EXPECT_EQ(error, error_source_changed);
    EXPECT_EQ(read_file(in + "/A.CHK"), newer) << "the file that came stays";
    EXPECT_FALSE(testing::exists_entry(out + "/A.CHK.doc")) << "the copy goes";
  }
}

TEST_P(FatDisk, CopiesAndMovesIntoAndWithinTheStick) {
  const testing::watchdog guard(testing::describe(GetParam()));
  const bytes document = testing::office_sample(3 * 1024 * 1024 + 7, 2 * 1024 * 1024);
  const std::string here = root_.folder("in");
  const struct {
    const char* name;
    std::string in;
    int choice;
  } cases[] = {
      {"copy onto the stick", here, 0},
      {"move onto the stick", here, 1},
      {"move within the stick (the folder of a disk check)", on_stick("FOUND.000"), 1},
      {"copy within the stick", on_stick("FOUND.001"), 0},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = on_stick("out" + std::to_string(++round));
    write_file(c.in + "/FILE0000.CHK", testing::jpeg_sample());
    write_file(c.in + "/FILE0001.CHK", document);
    write_file(c.in + "/FILE0002.CHK", testing::unknown_sample());
    const run_result run = run_over(c.in, out, c.choice);
    EXPECT_EQ(run.log.identified.size(), 2u);
    EXPECT_TRUE(run.log.transfer_failed.empty());
    EXPECT_FALSE(run.totals.failures());
    EXPECT_EQ(read_file(out + "/FILE0000.CHK.jpg"), testing::jpeg_sample());
    EXPECT_EQ(read_file(out + "/FILE0001.CHK.doc"), document);
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"FILE0000.CHK.jpg", "FILE0001.CHK.doc"}));
    const std::vector<std::string> left = c.choice == 0
                                              ? std::vector<std::string>{"FILE0000.CHK", "FILE0001.CHK", "FILE0002.CHK"}
                                              : std::vector<std::string>{"FILE0002.CHK"};
    EXPECT_EQ(names_in(c.in), left);
    for (const std::string& name : names_in(c.in)) std::filesystem::remove(c.in + "/" + name);
  }
}

TEST_P(FatDisk, AFullStickFailsWhatDoesNotFitAndKeepsNoPart) {
  const testing::watchdog guard(testing::describe(GetParam()));
  const std::string in = root_.folder("in");
  const bytes big = testing::office_sample(40 * 1024 * 1024, 30 * 1024 * 1024);  // more than the stick holds
  write_file(in + "/BIG.CHK", big);
  write_file(in + "/SMALL.CHK", testing::pdf_sample());
  for (const int choice : {0, 1}) {
    SCOPED_TRACE(choice == 0 ? "copy" : "move");
    const std::string out = on_stick(choice == 0 ? "copied" : "moved");
    const run_result run = run_over(in, out, choice);
    ASSERT_EQ(run.log.transfer_failed.count("BIG.CHK"), 1u);
    EXPECT_EQ(run.log.transfer_failed.at("BIG.CHK"), "Datenträger voll");
    EXPECT_EQ(read_file(in + "/BIG.CHK"), big);
    EXPECT_EQ(names_in(out), std::vector<std::string>{"SMALL.CHK.pdf"}) << "nothing but whole files on the stick";
    if (choice == 1) write_file(in + "/SMALL.CHK", testing::pdf_sample());
  }
}

// A disk check's folder on the stick, with "Dateien prüfen und kürzen":
// chains cut to their ends, moved within the stick (renamed, then cut) and
// onto it (copied, then the source removed), and two files of one chain.
TEST_P(FatDisk, WholeFilesCutToTheirEndsWithinAndOntoTheStick) {
  const testing::watchdog guard(testing::describe(GetParam()));
  const auto sample = [](const std::string& name) {
    return *read_file(std::string(REKUPER_WHOLE_SAMPLES) + "/" + name);
  };
  const bytes jpeg = sample("image-baseline.jpg"), png = sample("image-rose.png"), gif = sample("image-rose.gif");
  const auto chain = [](std::initializer_list<const bytes*> files) {
    bytes out;
    for (const bytes* file : files) {
      out.insert(out.end(), file->begin(), file->end());
      out.resize((out.size() + 511) / 512 * 512, 0);
      out.resize((out.size() + 4095) / 4096 * 4096, 0xA5);
    }
    return out;
  };
  const struct {
    const char* name;
    std::string in;
  } cases[] = {{"within the stick", on_stick("FOUND.000")}, {"onto the stick", root_.folder("in")}};
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = on_stick("whole" + std::to_string(++round));
    write_file(c.in + "/FILE0000.CHK", chain({&jpeg}));
    write_file(c.in + "/FILE0001.CHK", chain({&png, &gif}));
    for (const char* name : {"/FILE0000.CHK", "/FILE0001.CHK"}) date_long_ago(c.in + name);
    linux_file_system files;
    recording_view view;
    view.input = c.in;
    view.output = out;
    view.choice = 1;
    view.chosen.verify = true;
    // Four sizes at least tell the cluster size where the volume cannot.
    write_file(c.in + "/FILE0002.CHK", bytes(8192, 'x'));
    write_file(c.in + "/FILE0003.CHK", bytes(12288, 'x'));
    recovery run(view, files);
    run.run();
    EXPECT_FALSE(run.totals().failures()) << ::testing::PrintToString(view.log);
    EXPECT_EQ(read_file(out + "/FILE0000.CHK.jpg"), jpeg);
    EXPECT_EQ(read_file(out + "/FILE0001.CHK.png"), png);
    EXPECT_EQ(read_file(out + "/FILE0001.CHK.2.gif"), gif);
    EXPECT_EQ(names_in(c.in), (std::vector<std::string>{"FILE0002.CHK", "FILE0003.CHK"}));
    for (const std::string& name : names_in(c.in)) std::filesystem::remove(c.in + "/" + name);
  }
}

INSTANTIATE_TEST_SUITE_P(Sticks, FatDisk,
                         ::testing::Values(fat_kind::fat_through_fuse, fat_kind::exfat_through_fuse,
                                           fat_kind::vfat_in_kernel, fat_kind::exfat_in_kernel),
                         [](const ::testing::TestParamInfo<fat_kind>& info) {
                           switch (info.param) {
                             case fat_kind::fat_through_fuse:
                               return "fat_through_fuse";
                             case fat_kind::exfat_through_fuse:
                               return "exfat_through_fuse";
                             case fat_kind::vfat_in_kernel:
                               return "vfat_in_kernel";
                             case fat_kind::exfat_in_kernel:
                               return "exfat_in_kernel";
                           }
                           return "unknown";
                         });

}  // namespace
}  // namespace rekuper
