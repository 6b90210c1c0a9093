// Whole runs against what real disks do: a full output disk, a move across
// two file systems, read-only folders, entries that change between the
// counting pass and their examination, and files that change while they
// are scanned. Where the machine cannot show a fault (no right to mount,
// no second file system), the test says so in its skip message.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "chk_samples.hpp"
#include "linux_file_system.hpp"
#include "private_mount.hpp"
#include "recording_view.hpp"
#include "recovery.hpp"
#include "run_log.hpp"
#include "temp_folder.hpp"
#include "watchdog.hpp"

namespace rekuper {
namespace {

using testing::bytes;
using testing::exists_entry;
using testing::office_sample;
using testing::parse_run_log;
using testing::parsed_log;
using testing::pdf_sample;
using testing::private_mount;
using testing::read_file;
using testing::recording_view;
using testing::temp_folder;
using testing::to_bytes;
using testing::watchdog;
using testing::write_file;

// Holds a run's raw log beside its parse. The maps in the parse are keyed by the source entry's
// name, so a test can ask for "big.CHK" without knowing where its line stands in the log.
struct run_result {
  std::vector<std::string> log;
  parsed_log parsed;
};

// One run over `in` into `out`; `view` may carry an on_process_messages.
run_result run_over(const std::string& in, const std::string& out, int choice, recording_view& view,
                    std::size_t chunk_size = default_chunk_size) {
  linux_file_system files;
  // The view belongs to the caller, who may have hung a callback on it and may read its caption or
  // log after the run. Input, output and choice are overwritten here, so setting them beforehand
  // has no effect.
  view.input = in;
  view.output = out;
  view.choice = choice;
  recovery run(view, files);
  // Must come before run(). The chunk size decides how often a deep scan processes messages, and
  // so how often a test's callback gets its turn.
  run.set_scan_chunk_size(chunk_size);
  run.run();
  // The parser is also given the choice and the run's own totals beside the log lines. A callback
  // that changed view.choice during the run would not change the choice passed here.
  run_result result{view.log, parse_run_log(view.log, choice, run.totals())};
  // Whatever the parser objects to fails the calling test without stopping it, so each test that
  // goes through this helper checks the form of the log as well as its own subject.
  for (const auto& problem : result.parsed.problems) ADD_FAILURE() << problem;
  return result;
}

run_result run_over(const std::string& in, const std::string& out, int choice) {
  recording_view view;
  // The view ends with this call. What the test needs afterwards has to be in the result, which
  // carries its own copy of the log.
  return run_over(in, out, choice, view);
}

// Follows symbolic links. If stat fails, the expectation reports the path and the zeroed status
// yields device 0, so the caller still gets a value to compare.
dev_t device_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_dev;
}

// An Office compound document head over blanks, without the word that
// would tell its kind: a deep scan reads it to its end.
bytes office_head_only(std::size_t size) {
  // Needs a size of at least 4, because the signature is written over the first four bytes without
  // a check. The rest stays 0x20.
  bytes out(size, 0x20);
  out[0] = 0xD0, out[1] = 0xCF, out[2] = 0x11, out[3] = 0xE0;
  return out;
}

// --- a full disk -------------------------------------------------------------------

TEST(RealDisk, FullOutputDiskFailsWhatDoesNotFitAndLeavesNothingBehind) {
  // Each limit is chosen to run out in one way only. 128 KiB has room for the small file but not
  // for the 400 KiB one, while 1 MiB would hold both and leaves the inode count as the sole
  // obstacle.
  const struct {
    const char* name;
    int choice;
    const char* options;
    bool small_fits;  // a file of a few bytes still fits
  } cases[] = {
      {"copy, no space left", 0, "size=128k", true},
      {"move, no space left", 1, "size=128k", true},
      {"copy, no inode left", 0, "size=1m,nr_inodes=2", false},  // the root and the old target
      {"move, no inode left", 1, "size=1m,nr_inodes=1", false},  // the root
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_folder root;
    const std::string in = root.folder("in"), out = root.folder("out");
    // The mount covers the output folder, so the folder has to exist first and everything written
    // to it afterwards counts against the limit. Declared after root, it is destroyed before root
    // is.
    const private_mount mounted = private_mount::tmpfs(out, c.options);
    // A skip leaves the whole test, not just this round of the loop. The reason given by the mount
    // goes into the message.
    if (!mounted.ok()) GTEST_SKIP() << "cannot mount a small file system to fill here: " << mounted.why_not();

    const bytes big = office_sample(400 * 1024, 300 * 1024);
    write_file(in + "/big.CHK", big);
    write_file(in + "/small.CHK", pdf_sample());
    // A copy replaces an old target only once the new one is whole.
    const bool old_target = c.choice == 0;
    // Written after the mount, so it lies inside the small file system and takes the second of the
    // two inodes in the third case. A move gets no old target, since it would then fail for that
    // reason instead of for lack of space.
    if (old_target) write_file(out + "/big.CHK.doc", to_bytes("an old document"));

    const run_result run = run_over(in, out, c.choice);
    ASSERT_EQ(run.parsed.identified.size(), 2u);
    EXPECT_EQ(run.parsed.quote, "100.00");  // a file not transferred still counts as identified
    // The count is asserted first because at() throws when the key is absent, which would hide the
    // real finding.
    ASSERT_EQ(run.parsed.transfer_failed.count("big.CHK"), 1u);
    EXPECT_EQ(run.parsed.transfer_failed.at("big.CHK"), "Datenträger voll");
    // Matters most for the move: the source may go only once the target is complete, so a full
    // disk must leave it byte for byte as it was.
    EXPECT_EQ(read_file(in + "/big.CHK"), big);
    if (old_target) {
      EXPECT_EQ(read_file(out + "/big.CHK.doc"), to_bytes("an old document"));
    }
    // Names are worked in order, so big.CHK fails before small.CHK is tried. The small file fits
    // only if the failed attempt left no data behind on the 128 KiB disk.
    if (c.small_fits) {
      EXPECT_EQ(run.parsed.transfer_failed.count("small.CHK"), 0u);
      EXPECT_EQ(read_file(out + "/small.CHK.pdf"), pdf_sample());
      // A copy leaves the source in place and a successful move takes it away, so existence has to
      // equal "choice is copy".
      EXPECT_EQ(exists_entry(in + "/small.CHK"), c.choice == 0);
    } else {
      ASSERT_EQ(run.parsed.transfer_failed.count("small.CHK"), 1u);
      EXPECT_EQ(run.parsed.transfer_failed.at("small.CHK"), "Datenträger voll");
      EXPECT_EQ(read_file(in + "/small.CHK"), pdf_sample());
    }
    std::vector<std::string> expected;
    if (old_target) expected.push_back("big.CHK.doc");
    if (c.small_fits) expected.push_back("small.CHK.pdf");
    // Comparing the full list of names, not just the expected files, is what would reveal a
    // half-written or temporary file.
    EXPECT_EQ(root.names("out"), expected) << "nothing but whole targets in the output folder";
  }
}

// --- two file systems -------------------------------------------------------------

TEST(RealDisk, MoveAcrossTwoFileSystemsKeepsEveryByteAndNeverReplaces) {
  temp_folder here;
  // The access check runs first, so device_of is not called on a missing /dev/shm and does not
  // turn a skip into a failure. Different device numbers matter because a plain rename cannot
  // cross file systems and the bytes have to be carried over.
  if (::access("/dev/shm", W_OK) != 0 || device_of("/dev/shm") == device_of(here.path()))
    GTEST_SKIP() << "no second file system: /dev/shm is missing or on the same device as " << here.path();
  temp_folder there("/dev/shm");

  // 3 MiB and 5 bytes, 3145733 in all, so the last piece of the transfer is not a round block and
  // a lost tail would show.
  const bytes document = office_sample(3 * 1024 * 1024 + 5, 2 * 1024 * 1024);
  write_file(here / "a.CHK", testing::jpeg_sample());
  write_file(here / "b.CHK", document);
  write_file(here / "c.CHK", pdf_sample());
  // The target name for c.CHK is already taken on the other side. Of the three moves only this one
  // must be refused.
  write_file(there / "c.CHK.pdf", to_bytes("in the way"));
  const struct timespec times[2] = {{1234567890, 0}, {1234567890, 0}};
  // Set after the content is written, since writing would move the modification time to the
  // present. In the array the first entry is the access time and the second the modification time.
  ASSERT_EQ(::utimensat(AT_FDCWD, (here / "b.CHK").c_str(), times, 0), 0);

  const run_result run = run_over(here.path(), there.path(), 1);
  EXPECT_EQ(run.parsed.identified.size(), 3u);
  EXPECT_EQ(run.parsed.quote, "100.00");
  ASSERT_EQ(run.parsed.transfer_failed.size(), 1u);
  EXPECT_EQ(run.parsed.transfer_failed.at("c.CHK"), "Zieldatei existiert bereits");

  EXPECT_EQ(read_file(there / "a.CHK.jpg"), testing::jpeg_sample());
  EXPECT_EQ(read_file(there / "b.CHK.doc"), document);
  struct stat moved {};
  ASSERT_EQ(::stat((there / "b.CHK.doc").c_str(), &moved), 0);
  // A transfer that only copied bytes would carry the time of the test run here, so this shows
  // that the old time was put on the new file.
  EXPECT_EQ(moved.st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(read_file(there / "c.CHK.pdf"), to_bytes("in the way"));
  EXPECT_EQ(read_file(here / "c.CHK"), pdf_sample());
  // a.CHK and b.CHK are gone from the source folder, while the refused c.CHK is still there.
  EXPECT_EQ(here.names(), std::vector<std::string>{"c.CHK"});
  EXPECT_EQ(there.names(), (std::vector<std::string>{"a.CHK.jpg", "b.CHK.doc", "c.CHK.pdf"}));
}

// --- read-only folders ------------------------------------------------------------

TEST(RealDisk, ReadOnlyFoldersFailTheTransferAndKeepTheSource) {
  // Says which side cannot be written and how: a read-only file system mounted over the output, or
  // a read-only view of a folder that stays writable under its own path.
  enum class where { output_tmpfs, output_view, input_view };
  const struct {
    const char* name;
    where read_only;
    int choice;
    bool transferred;
  } cases[] = {
      {"copy into a read-only file system", where::output_tmpfs, 0, false},
      {"move into a read-only file system", where::output_tmpfs, 1, false},
      {"copy into a read-only view of a folder", where::output_view, 0, false},
      {"move into a read-only view of a folder", where::output_view, 1, false},
      {"copy out of a read-only folder", where::input_view, 0, true},
      {"move out of a read-only folder", where::input_view, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_folder root;
    const std::string in_files = root.folder("in_files"), out_files = root.folder("out_files");
    // The sources are written through the writable path before anything is mounted, because the
    // view made for the input cases would refuse them.
    write_file(in_files + "/a.CHK", testing::jpeg_sample());
    write_file(in_files + "/b.CHK", pdf_sample());

    std::string in = in_files, out = out_files;
    // Optional because each branch makes a different mount, and the mount has to outlive the
    // switch. Every enumerator fills it, so it can be dereferenced below.
    std::optional<private_mount> mounted;
    switch (c.read_only) {
      case where::output_tmpfs:
        // Here `out` is still the folder out_files itself, now covered by an empty file system.
        // The later look at out_files therefore sees the mounted one.
        mounted.emplace(private_mount::tmpfs(out, "size=1m", true));
        break;
      case where::output_view:
        out = root.folder("out");
        // The run writes to the view, while the checks below look at out_files directly and so see
        // the folder behind it.
        mounted.emplace(private_mount::read_only_view(out_files, out));
        break;
      case where::input_view:
        in = root.folder("in");
        mounted.emplace(private_mount::read_only_view(in_files, in));
        break;
    }
    if (!mounted->ok()) GTEST_SKIP() << "cannot mount a read-only folder here: " << mounted->why_not();

    const run_result run = run_over(in, out, c.choice);
    EXPECT_EQ(run.parsed.identified.size(), 2u);
    EXPECT_EQ(run.parsed.quote, "100.00");
    for (const char* name : {"a.CHK", "b.CHK"}) {
      SCOPED_TRACE(name);
      // Copying only reads the source, so a read-only input does not matter. A move must also
      // remove the source, which fails there, and the file then counts as not transferred.
      if (c.transferred) {
        EXPECT_EQ(run.parsed.transfer_failed.count(name), 0u);
      } else {
        ASSERT_EQ(run.parsed.transfer_failed.count(name), 1u);
        EXPECT_EQ(run.parsed.transfer_failed.at(name), "Datenträger schreibgeschützt");
      }
    }
    EXPECT_EQ(read_file(in_files + "/a.CHK"), testing::jpeg_sample());
    EXPECT_EQ(read_file(in_files + "/b.CHK"), pdf_sample());
    const std::vector<std::string> expected_out =
        c.transferred ? std::vector<std::string>{"a.CHK.jpg", "b.CHK.pdf"} : std::vector<std::string>{};
    // For the move out of a read-only input the output is writable, so an empty list means that no
    // target remains once the source turns out not to be removable.
    EXPECT_EQ(root.names("out_files"), expected_out) << "nothing but whole targets in the output folder";
    if (c.transferred) {
      EXPECT_EQ(read_file(out_files + "/a.CHK.jpg"), testing::jpeg_sample());
    }
  }
}

// --- entries that change during a run ------------------------------------------------

TEST(RealDisk, EntriesThatChangeBetweenCountingAndExamination) {
  temp_folder root;
  const std::string in = root.folder("in"), out = root.folder("out");
  // The leading letters fix the order of the work, so the callback can tell from the caption which
  // files are still to come.
  write_file(in + "/a_stays.CHK", testing::jpeg_sample());
  write_file(in + "/b_gone_after_listing.CHK", testing::jpeg_sample());
  write_file(in + "/c_emptied.CHK", testing::jpeg_sample());
  // The sample is 8000 bytes with its word at 6000. Cutting it to 5000 below leaves the Office
  // head but no word to tell its kind.
  write_file(in + "/d_cut_before_its_word.CHK", office_sample(8000, 6000));
  write_file(in + "/e_gone_before_examination.CHK", pdf_sample());
  write_file(in + "/f_stays.CHK", pdf_sample());

  recording_view view;
  view.on_process_messages = [&] {
    // Messages are processed twice while the log has two lines, once before the count and once
    // after it. Only the second time is the bar's maximum 6, which places these changes between
    // listing and examination.
    if (view.log.size() == 2 && view.run.state().max == 6) {
      // Listed and counted, nothing examined yet.
      ASSERT_EQ(::unlink((in + "/b_gone_after_listing.CHK").c_str()), 0);
      ASSERT_EQ(::truncate((in + "/c_emptied.CHK").c_str(), 0), 0);
      ASSERT_EQ(::truncate((in + "/d_cut_before_its_word.CHK").c_str(), 5000), 0);
      write_file(in + "/g_made_after_listing.CHK", pdf_sample());
    } else if (view.caption == "Bearbeite Datei 1 von 6") {
      ::unlink((in + "/e_gone_before_examination.CHK").c_str());
    }
  };
  const run_result run = run_over(in, out, 0, view);

  // The count and the work are of one listing: what went meanwhile is
  // reported, what came is the next run's.
  EXPECT_EQ(run.parsed.entries, 6);
  EXPECT_EQ(run.parsed.quote, "33.33");  // 2 of the 6 counted
  // c_emptied and d_cut_before_its_word appear neither here nor among the unreadable. They could
  // be opened but gave no kind, which lowers the quote without being an error.
  EXPECT_EQ(run.parsed.identified,
            (std::map<std::string, std::string>{{"a_stays.CHK", ".jpg"}, {"f_stays.CHK", ".pdf"}}));
  EXPECT_EQ(run.parsed.unreadable,
            (std::map<std::string, std::string>{{"b_gone_after_listing.CHK", "Datei nicht gefunden"},
                                                {"e_gone_before_examination.CHK", "Datei nicht gefunden"}}));
  EXPECT_TRUE(run.parsed.transfer_failed.empty());
  EXPECT_EQ(view.caption, "Bearbeite Datei 6 von 6");
  EXPECT_EQ(root.names("out"), (std::vector<std::string>{"a_stays.CHK.jpg", "f_stays.CHK.pdf"}));
}

TEST(RealDisk, FilesThatChangeWhileTheyAreScanned) {
  // Small chunks give many steps: a file of 256 KiB takes 16 of them, so there is time to change
  // it in the middle of its scan.
  constexpr std::size_t chunk = 16 * 1024;
  const struct {
    const char* name;
    bytes content;
    // What happens to the file at every message processing during its scan.
    std::function<void(const std::string& path, int scan_step)> change;
    // An empty string is not the same as nullopt: it demands that the file stays unidentified,
    // while nullopt leaves the answer open.
    std::optional<std::string> extension;  // nullopt: either answer is sound
    std::optional<std::string> transfer_failure;
    // 0 means that the case sets no limit on the steps.
    int still_growing_at = 0;           // the scan must have ended before this step
    bool copy_of_the_examined = false;  // the entry names another file by the time it is copied
  } cases[] = {
      // Grows by two chunks for every chunk scanned, so a scan that follows
      // it never ends; the test stops growing it at 16 MiB all the same.
      {"grows without end", office_head_only(256 * 1024),
       [](const std::string& path, int step) {
         if (step >= 512) return;
         const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         // An assertion inside the callback leaves only the callback. The run goes on and the
         // failure is still recorded.
         ASSERT_GE(fd, 0);
         const bytes more(2 * chunk, 0x20);
         ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
         ::close(fd);
       },
       std::nullopt, std::nullopt, 512},
      {"grows by its word", office_head_only(64 * 1024),
       [](const std::string& path, int step) {
         if (step != 1) return;
         const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         // 14 is the length of the word without its closing zero. It lands right behind the
         // original 64 KiB, so whether the scan sees it depends on where it takes the end to be.
         ASSERT_EQ(::write(fd, "Microsoft Word", 14), 14);
         ::close(fd);
       },
       std::nullopt, std::nullopt},
      {"cut short before its word", office_sample(1024 * 1024, 900 * 1024),
       [](const std::string& path, int step) {
         if (step == 1) {
           // Leaves 100 KiB of a file whose word stands at 900 KiB, so the scan meets the end long
           // before it could find it.
           ASSERT_EQ(::truncate(path.c_str(), 100 * 1024), 0);
         }
       },
       "", std::nullopt},
      // The copy is made from the file examined, which is still open.
      {"removed during its scan", office_sample(256 * 1024, 200 * 1024),
       [](const std::string& path, int step) {
         if (step == 1) {
           // Removing the name does not remove the data while a descriptor is open, so the scan
           // can finish and the copy can still be made.
           ASSERT_EQ(::unlink(path.c_str()), 0);
         }
       },
       ".doc", std::nullopt},
      {"replaced by another file during its scan", office_sample(256 * 1024, 200 * 1024),
       [](const std::string& path, int step) {
         if (step == 1) {
           // The new file is completed under another name and then renamed over the old one, so
           // the path never names a missing or half-written file. The descriptor already open
           // stays with the old content.
           write_file(path + ".new", to_bytes("%PDF-1.4 another file"));
           ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
         }
       },
       ".doc", std::nullopt, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const watchdog guard(std::string("a run over a file that ") + c.name);
    temp_folder root;
    const std::string in = root.folder("in"), out = root.folder("out");
    const std::string path = in + "/x.CHK";
    write_file(path, c.content);
    recording_view view;
    int step = 0;
    view.on_process_messages = [&] {
      // The callback also runs outside the scan; only calls with the scan bar visible count. The
      // step is raised before it is passed, so the first change sees step 1.
      if (view.scan.visible()) c.change(path, ++step);
    };
    const run_result run = run_over(in, out, 0, view, chunk);
    // Without a single step the change was never made, and the checks below would say nothing
    // about it.
    EXPECT_GT(step, 0) << "the file was not scanned";
    if (c.still_growing_at > 0) {
      // Scanning the original 256 KiB takes about 16 steps. A scan that chased the file, which
      // gains two chunks for each one read, would reach 512.
      EXPECT_LT(step, c.still_growing_at) << "the scan followed the growing file";
    }
    EXPECT_TRUE(run.parsed.unreadable.empty());
    const bool identified = run.parsed.identified.count("x.CHK") > 0;
    if (c.extension) {
      EXPECT_EQ(identified ? run.parsed.identified.at("x.CHK") : "", *c.extension);
      EXPECT_EQ(run.parsed.quote, c.extension->empty() ? "0.00" : "100.00");
    }
    if (c.transfer_failure) {
      ASSERT_EQ(run.parsed.transfer_failed.count("x.CHK"), 1u);
      EXPECT_EQ(run.parsed.transfer_failed.at("x.CHK"), *c.transfer_failure);
      EXPECT_TRUE(root.names("out").empty());
    } else if (identified) {
      EXPECT_EQ(run.parsed.transfer_failed.count("x.CHK"), 0u);
      // The path can be trusted as the expected content only if it still names the file that was
      // examined. Otherwise the original bytes are expected. The decltype gives both branches the
      // same type.
      const auto now = ::access(path.c_str(), F_OK) == 0 && !c.copy_of_the_examined
                           ? read_file(path)
                           : decltype(read_file(path))(c.content);
      EXPECT_EQ(read_file(out + "/x.CHK.doc"), now) << "the copy holds the file as it is (or was, if it is gone)";
    } else {
      EXPECT_TRUE(root.names("out").empty());
    }
  }
}

}  // namespace
}  // namespace rekuper
