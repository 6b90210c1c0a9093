// Folders of a run swapped for symbolic links while it goes on, and trees
// deeper than the folders a run holds open: nothing is taken from outside
// the input folder, nothing lands outside the output folder, and no folder
// is entered through ".." or through a path of more than one name.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "chk_samples.hpp"
#include "linux_file_system.hpp"
#include "recording_view.hpp"
#include "recovery.hpp"
#include "temp_folder.hpp"
#include "walking_os_calls.hpp"

namespace rekuper {
namespace {

using testing::read_file;
using testing::recording_view;
using testing::temp_folder;
using testing::tree_of;
using testing::write_file;

// Swaps `folder` for a symbolic link to `elsewhere` (the folder itself is
// renamed to folder + ".real").
void swap_for_link(const std::string& folder, const std::string& elsewhere) {
  ASSERT_EQ(::rename(folder.c_str(), (folder + ".real").c_str()), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), folder.c_str()), 0);
}

// System calls that do something once, right before the first call that
// `when` picks.
class calls_with_a_swap : public testing::walking_os_calls {
 public:
  std::function<bool(const testing::os_call&)> when;
  std::function<void()> swap;

  os_result open(int dir, const char* path, int flags, mode_t mode) override {
    testing::os_call call;
    call.kind = (flags & O_DIRECTORY) != 0 && (flags & O_TMPFILE) != O_TMPFILE ? "open folder" : "open";
    call.path = path;
    call.flags = flags;
    if (swap && when && when(call)) std::exchange(swap, nullptr)();
    return walking_os_calls::open(dir, path, flags, mode);
  }
};

struct swap_run {
  temp_folder dir;
  std::string in = dir.folder("in");
  std::string out = dir.folder("out");
  std::string elsewhere = dir.folder("elsewhere");
  calls_with_a_swap calls;
  linux_file_system files{calls};
  recording_view view;

  swap_run(int choice) {
    view.input = in;
    view.output = out;
    view.choice = choice;
    view.chosen.recursive = true;
    write_file(elsewhere + "/OUTSIDE.CHK", testing::pdf_sample());
  }
  run_totals run() {
    recovery r(view, files);
    r.run();
    return r.totals();
  }
};

TEST(SwappedFolders, AnInputSubfolderSwappedForALinkIsNeverFollowed) {
  const struct {
    const char* name;
    // Whether the swap comes right before this call.
    std::function<bool(const testing::os_call&)> when;
    bool listed;  // the real folder's entries are still taken
  } cases[] = {
      {"before the walk enters it", [](const testing::os_call& c) { return c.path == std::string("sub"); }, false},
      {"after the walk, before its first entry is opened",
       [](const testing::os_call& c) { return c.kind == "open" && c.path == std::string("A.CHK"); }, true},
  };
  for (const auto& c : cases) {
    for (const int choice : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (choice == 0 ? ", copy" : ", move"));
      swap_run r(choice);
      write_file(r.dir.folder("in/sub") + "/A.CHK", testing::jpeg_sample());
      r.calls.when = c.when;
      r.calls.swap = [&] { swap_for_link(r.in + "/sub", r.elsewhere); };
      r.run();
      EXPECT_FALSE(r.calls.swap) << "the swap was made";
      EXPECT_EQ(read_file(r.elsewhere + "/OUTSIDE.CHK"), testing::pdf_sample()) << "nothing taken from outside";
      EXPECT_EQ(tree_of(r.elsewhere), std::vector<std::string>{"OUTSIDE.CHK"});
      if (c.listed) {
        EXPECT_EQ(tree_of(r.out), (std::vector<std::string>{"sub", "sub/A.CHK.jpg"}));
        EXPECT_EQ(read_file(r.out + "/sub/A.CHK.jpg"), testing::jpeg_sample());
      } else {
        EXPECT_TRUE(tree_of(r.out).empty());
        EXPECT_NE(std::find_if(r.view.log.begin(), r.view.log.end(),
                               [](const std::string& line) {
                                 return line.rfind(" !!! Das Verzeichnis sub konnte nicht gelesen werden: ", 0) == 0;
                               }),
                  r.view.log.end());
      }
    }
  }
}

TEST(SwappedFolders, AnOutputSubfolderSwappedForALinkReceivesNoLaterCopy) {
  for (const int choice : {0, 1}) {
    SCOPED_TRACE(choice == 0 ? "copy" : "move");
    swap_run r(choice);
    r.view.chosen.by_type = true;
    write_file(r.in + "/A.CHK", testing::jpeg_sample());
    write_file(r.in + "/B.CHK", testing::jpeg_sample());
    write_file(r.in + "/C.CHK", testing::jpeg_sample());
    // Once A.CHK is in OUTPUT/jpg, the folder is swapped for a link.
    r.calls.when = [](const testing::os_call& c) { return c.kind == "open" && c.path == std::string("B.CHK"); };
    r.calls.swap = [&] { swap_for_link(r.out + "/jpg", r.elsewhere); };
    EXPECT_FALSE(r.run().failures());
    EXPECT_FALSE(r.calls.swap);
    EXPECT_EQ(tree_of(r.elsewhere), std::vector<std::string>{"OUTSIDE.CHK"}) << "no copy landed outside";
    EXPECT_EQ(tree_of(r.out + "/jpg.real"),
              (std::vector<std::string>{"A.CHK.jpg", "B.CHK.jpg", "C.CHK.jpg"}));
  }
}

// The output folder is held between copies, but its text is looked at for
// each one: when it names another folder now (the old one renamed away and a
// new one made there, or a link to another folder put there), the later
// copies go into the folder it names.
TEST(SwappedFolders, TheOutputFolderTextNamingAnotherFolderGetsTheLaterCopies) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link put at the text" : "a new folder at the text");
    swap_run r(0);
    r.view.chosen.recursive = false;
    for (const char* name : {"A.CHK", "B.CHK", "C.CHK"}) write_file(r.in + "/" + name, testing::jpeg_sample());
    const std::string now_named = link ? r.dir.folder("linked") : r.out;
    r.calls.when = [](const testing::os_call& c) { return c.kind == "open" && c.path == std::string("B.CHK"); };
    r.calls.swap = [&] {
      std::filesystem::rename(r.out, r.out + ".old");
      if (link) std::filesystem::create_directory_symlink(now_named, r.out);
      else std::filesystem::create_directory(r.out);
    };
    EXPECT_FALSE(r.run().failures());
    EXPECT_FALSE(r.calls.swap);
    EXPECT_EQ(tree_of(r.out + ".old"), std::vector<std::string>{"A.CHK.jpg"});
    EXPECT_EQ(tree_of(now_named), (std::vector<std::string>{"B.CHK.jpg", "C.CHK.jpg"}));
  }
}

TEST(SwappedFolders, ADeepTreeIsWalkedAndCopiedWithFewFoldersOpenAndOneNameAtATime) {
  constexpr int depth = 150;  // more than the folders held open
  swap_run r(0);
  std::string folder = r.in;
  std::string relative;
  for (int level = 0; level < depth; ++level) {
    folder += "/d";
    relative += relative.empty() ? "d" : "/d";
  }
  std::filesystem::create_directories(folder);
  folder = r.in;
  for (int level = 0; level < depth; ++level) {
    folder += "/d";
    if (level % 10 == 9) write_file(folder + "/F.CHK", testing::jpeg_sample());
  }
  const run_totals totals = r.run();
  EXPECT_FALSE(totals.failures());
  EXPECT_EQ(totals.identified, depth / 10);
  EXPECT_EQ(read_file(r.out + "/" + relative + "/F.CHK.jpg"), testing::jpeg_sample());

  std::set<int> open_folders;
  std::size_t most = 0;
  for (const testing::os_call& call : r.calls.calls) {
    if (call.kind == "open folder" && call.result == 0) open_folders.insert(call.fd);
    if (call.kind == "close") open_folders.erase(call.fd);
    most = std::max(most, open_folders.size());
    if (call.kind == "open folder" || call.kind == "open" || call.kind == "mkdir") {
      const std::string name = call.path.substr(call.path.rfind('/') + 1);
      EXPECT_NE(name, "..") << call.describe();
    }
  }
  EXPECT_LE(most, held_folders::capacity + 2) << "folders held open at once";
}

// A file system that leaves the type of every entry to a look at it.
class calls_without_types : public testing::walking_os_calls {
 public:
  os_result read_directory(int fd, std::span<std::byte> buffer) override {
    const os_result got = walking_os_calls::read_directory(fd, buffer);
    for (std::size_t at = 0; got.ok() && at + offsetof(struct dirent64, d_name) <= static_cast<std::size_t>(got.value);) {
      unsigned short record = 0;
      std::memcpy(&record, buffer.data() + at + offsetof(struct dirent64, d_reclen), sizeof record);
      if (record == 0) break;
      const unsigned char unknown = DT_UNKNOWN;
      std::memcpy(buffer.data() + at + offsetof(struct dirent64, d_type), &unknown, sizeof unknown);
      at += record;
    }
    return got;
  }
};

TEST(FolderTypes, ALinkToAFolderIsNotWalkedWhereTheListingGivesNoTypes) {
  temp_folder dir;
  const std::string in = dir.folder("in"), out = dir.folder("out"), elsewhere = dir.folder("elsewhere");
  write_file(dir.folder("in/sub") + "/A.CHK", testing::jpeg_sample());
  write_file(elsewhere + "/B.CHK", testing::pdf_sample());
  ASSERT_EQ(::symlink(elsewhere.c_str(), (in + "/link").c_str()), 0);
  calls_without_types calls;
  linux_file_system files(calls);
  recording_view view;
  view.input = in;
  view.output = out;
  view.choice = 1;
  view.chosen.recursive = true;
  recovery run(view, files);
  run.run();
  EXPECT_FALSE(run.totals().failures());
  EXPECT_EQ(tree_of(out), (std::vector<std::string>{"sub", "sub/A.CHK.jpg"}));
  EXPECT_EQ(read_file(elsewhere + "/B.CHK"), testing::pdf_sample());
}

TEST(TargetFolders, AFileWhereATypeFolderShouldBeIsAnExistingTarget) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link to a folder" : "a file");
    swap_run r(0);
    r.view.chosen.recursive = false;
    r.view.chosen.by_type = true;
    write_file(r.in + "/A.CHK", testing::jpeg_sample());
    if (link) ASSERT_EQ(::symlink(r.elsewhere.c_str(), (r.out + "/jpg").c_str()), 0);
    else write_file(r.out + "/jpg", testing::to_bytes("a file"));
    const run_totals totals = r.run();
    EXPECT_EQ(totals.not_moved, 1);
    EXPECT_NE(std::find(r.view.log.begin(), r.view.log.end(),
                        " !!! Kopieren fehlgeschlagen: Zieldatei existiert bereits"),
              r.view.log.end());
    EXPECT_EQ(tree_of(r.elsewhere), std::vector<std::string>{"OUTSIDE.CHK"});
  }
}

TEST(TargetFolders, FoldersMadeByOneRunAreNotTakenForMadeByTheNext) {
  swap_run r(0);
  r.view.chosen.recursive = false;
  r.view.chosen.by_type = true;
  write_file(r.in + "/A.CHK", testing::jpeg_sample());
  recovery run(r.view, r.files);
  run.run();
  ASSERT_EQ(read_file(r.out + "/jpg/A.CHK.jpg"), testing::jpeg_sample());
  std::filesystem::remove_all(r.out + "/jpg");
  run.run();
  EXPECT_FALSE(run.totals().failures());
  EXPECT_EQ(read_file(r.out + "/jpg/A.CHK.jpg"), testing::jpeg_sample());
}

}  // namespace
}  // namespace rekuper
