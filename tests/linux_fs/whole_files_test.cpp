// What whole files ask of the Linux file system: the volume of a folder and
// the sizes of its files, for the cluster size; copies of stretches of the
// examined file; a move cut to the file's end; the removal of a source
// whose outputs are complete.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "failing_os_calls.hpp"
#include "linux_file_system.hpp"
#include "random_bytes.hpp"
#include "temp_folder.hpp"

namespace rekuper {
namespace {

using testing::bytes;
using testing::exists_entry;
using testing::failing_os_calls;
using testing::read_file;
using testing::seeded_bytes;
using testing::temp_folder;
using testing::to_bytes;
using testing::write_file;

bytes slice(const bytes& all, std::size_t offset, std::size_t length) {
  return bytes(all.begin() + static_cast<std::ptrdiff_t>(offset),
               all.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

struct stat status_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// A chain "A.CHK" of 40,000 bytes with set times and an output folder.
struct chain_files {
  temp_folder dir;
  std::string out = dir.folder("out");
  std::string source = dir / "A.CHK";
  bytes content = seeded_bytes(40000, 7);
  chain_files() {
    write_file(source, content);
    const struct timespec times[2] = {{1500000000, 0}, {1600000000, 250}};
    ::utimensat(AT_FDCWD, source.c_str(), times, 0);
  }
  std::unique_ptr<open_file> examined(linux_file_system& files) const {
    open_outcome opened = files.open_entry(files.folder_at(dir.path()), "A.CHK");
    EXPECT_TRUE(opened.file);
    return std::move(opened.file);
  }
};

// The run's calls for the chain and a target in its output folder.
struct whole_calls {
  linux_file_system& files;
  const chain_files& f;
  folder_ref in = files.folder_at(f.dir.path());
  folder_ref out = files.folder_at(f.out);
  int copy(open_file& file, std::int64_t offset, std::int64_t length, const std::string& target, bool replace) {
    return files.copy_entry_range(file, in, "A.CHK", offset, length, out, target, replace).error;
  }
  int move_cut(std::unique_ptr<open_file>& file, const std::string& target, std::int64_t length) {
    return files.move_entry_cut(file, in, "A.CHK", out, target, length).error;
  }
  transfer_outcome remove(std::unique_ptr<open_file> file) { return files.remove_entry(std::move(file), in, "A.CHK"); }
};

// fstatfs answers as a volume of the given kind would.
class volume_calls : public os_calls {
 public:
  os_result fstatfs(int fd, struct statfs& status) override {
    if (error != 0) return {-1, error};
    const os_result real = os_calls::fstatfs(fd, status);
    status.f_type = type;
    status.f_bsize = block_size;
    return real;
  }
  long type = 0;
  long block_size = 0;
  int error = 0;
};

TEST(PosixVolume, FatAndExfatByTheKernelsNumberNtfsTooTheRestUnknown) {
  temp_folder dir;
  const struct {
    const char* name;
    long type;
    long block_size;
    int error;
    volume_format format;
    std::uint64_t cluster_size;
  } cases[] = {
      {"FAT", MSDOS_SUPER_MAGIC, 32768, 0, volume_format::fat, 32768},
      {"exFAT", 0x2011BAB0, 131072, 0, volume_format::fat, 131072},
      {"NTFS", 0x5346544e, 4096, 0, volume_format::ntfs, 0},
      {"FAT or exFAT through FUSE", FUSE_SUPER_MAGIC, 4096, 0, volume_format::unknown, 0},
      {"ext4", EXT4_SUPER_MAGIC, 4096, 0, volume_format::unknown, 0},
      {"fstatfs fails", MSDOS_SUPER_MAGIC, 4096, EACCES, volume_format::unknown, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    volume_calls calls;
    calls.type = c.type;
    calls.block_size = c.block_size;
    calls.error = c.error;
    linux_file_system files(calls);
    const folder_volume volume = files.volume_of(files.folder_at(dir.path()));
    EXPECT_EQ(volume.format, c.format);
    EXPECT_EQ(volume.cluster_size, c.cluster_size);
  }
  linux_file_system real;
  EXPECT_EQ(real.volume_of(real.folder_at(dir / "no such folder")).format, volume_format::unknown);
}

TEST(PosixVolume, RegularFileSizesFollowLinksAndSkipTheRest) {
  temp_folder dir;
  write_file(dir / "A.CHK", to_bytes("12345"));
  ASSERT_EQ(::symlink((dir / "A.CHK").c_str(), (dir / "L.CHK").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "gone").c_str(), (dir / "D.CHK").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "F.CHK").c_str(), 0600), 0);
  dir.folder("S.CHK");
  linux_file_system files;
  const folder_ref folder = files.folder_at(dir.path());
  EXPECT_EQ(files.entry_size(folder, "A.CHK"), 5);
  EXPECT_EQ(files.entry_size(folder, "L.CHK"), 5);
  for (const char* name : {"D.CHK", "F.CHK", "S.CHK", "none.CHK"})
    EXPECT_EQ(files.entry_size(folder, name), std::nullopt) << name;
}

// --- stretches of the examined file --------------------------------------

TEST(PosixRangeCopy, StretchesOfTheOpenFileEachAllOrNothing) {
  chain_files f;
  write_file(f.out + "/A.CHK.2.pdf", to_bytes("from before the run"));
  linux_file_system files;
  whole_calls calls{files, f};
  std::unique_ptr<open_file> file = f.examined(files);
  ASSERT_EQ(calls.copy(*file, 0, 12288, "A.CHK.jpg", true), 0);
  // A target from before the run is replaced by a copy, never by a move's.
  EXPECT_EQ(calls.copy(*file, 12288, 20000, "A.CHK.2.pdf", false), EEXIST);
  EXPECT_EQ(read_file(f.out + "/A.CHK.2.pdf"), to_bytes("from before the run"));
  ASSERT_EQ(calls.copy(*file, 12288, 20000, "A.CHK.2.pdf", true), 0);
  ASSERT_EQ(calls.copy(*file, 32288, 7712, "A.CHK.rest", false), 0);
  EXPECT_EQ(calls.copy(*file, 32288, 7713, "A.CHK.x", true), EINVAL);
  EXPECT_EQ(read_file(f.out + "/A.CHK.jpg"), slice(f.content, 0, 12288));
  EXPECT_EQ(read_file(f.out + "/A.CHK.2.pdf"), slice(f.content, 12288, 20000));
  EXPECT_EQ(read_file(f.out + "/A.CHK.rest"), slice(f.content, 32288, 7712));
  EXPECT_EQ(status_of(f.out + "/A.CHK.rest").st_mtim.tv_sec, 1600000000);
  // The examined file is still open, and reads where it is asked to.
  std::uint8_t head[16];
  ASSERT_EQ(file->seek(12288).value, 12288);
  ASSERT_EQ(file->read(head).value, 16);
  EXPECT_EQ(bytes(head, head + 16), slice(f.content, 12288, 16));
  EXPECT_EQ(read_file(f.source), f.content);
  EXPECT_EQ(f.dir.names("out"), (std::vector<std::string>{"A.CHK.2.pdf", "A.CHK.jpg", "A.CHK.rest"}));
}

TEST(PosixRangeCopy, AFailingCopyLeavesNoPartAndAHoleStaysAHole) {
  for (const char* kind : {"write", "fsync", "link_descriptor"}) {
    SCOPED_TRACE(kind);
    chain_files f;
    failing_os_calls calls;
    calls.fail_always("copy_file_range", ENOSYS);
    calls.fail_always("sendfile", ENOSYS);
    calls.fail(kind, EIO);
    linux_file_system files(calls);
    whole_calls call{files, f};
    std::unique_ptr<open_file> file = f.examined(files);
    EXPECT_NE(call.copy(*file, 100, 30000, "A.CHK.2.pdf", false), 0);
    EXPECT_EQ(f.dir.names("out"), std::vector<std::string>{});
  }
  // 8 MiB of hole between two stretches of data; the copy of the middle.
  temp_folder dir;
  const std::string sparse = dir / "S.CHK";
  {
    const bytes data = seeded_bytes(4096, 9);
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, data.data(), data.size(), 0), 4096);
    ASSERT_EQ(::pwrite(fd, data.data(), data.size(), 4096 + (8 << 20)), 4096);
    ::close(fd);
  }
  linux_file_system files;
  const folder_ref folder = files.folder_at(dir.path());
  open_outcome opened = files.open_entry(folder, "S.CHK");
  ASSERT_TRUE(opened.file);
  ASSERT_EQ(files.copy_entry_range(*opened.file, folder, "S.CHK", 2048, 8 << 20, folder, "S.CHK.2.bin", true).error, 0);
  const bytes whole = *read_file(sparse);
  EXPECT_EQ(read_file(dir / "S.CHK.2.bin"), slice(whole, 2048, 8 << 20));
  EXPECT_LT(status_of(dir / "S.CHK.2.bin").st_blocks * 512, 1 << 20);
}

// --- a joined file: stretches of several files in one -------------------

TEST(PosixJoinedCopy, StretchesOfSeveralFilesInOneAllOrNothing) {
  chain_files f;
  // A piece with holes in its middle and at its end, between two others.
  const std::string sparse = f.dir / "S.CHK";
  const bytes data = seeded_bytes(4096, 9);
  {
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, data.data(), data.size(), 0), 4096);
    ASSERT_EQ(::pwrite(fd, data.data(), data.size(), 4096 + (8 << 20)), 4096);
    ASSERT_EQ(::ftruncate(fd, 8192 + (9 << 20)), 0);
    ::close(fd);
  }
  const bytes tail = seeded_bytes(9000, 11);
  write_file(f.dir / "B.CHK", tail);
  linux_file_system files;
  const folder_ref in = files.folder_at(f.dir.path()), out = files.folder_at(f.out);
  std::unique_ptr<open_file> head = f.examined(files);
  open_outcome middle = files.open_entry(in, "S.CHK"), last = files.open_entry(in, "B.CHK");
  ASSERT_TRUE(middle.file && last.file);
  const std::int64_t middle_size = 8192 + (9 << 20);
  const auto join = [&](std::int64_t last_length, const std::string& target, bool replace) {
    const joined_stretch stretches[] = {{head.get(), in, "A.CHK", 0, 12288},
                                        {middle.file.get(), in, "S.CHK", 0, middle_size},
                                        {last.file.get(), in, "B.CHK", 0, last_length}};
    return files.copy_joined(stretches, out, target, replace).error;
  };
  ASSERT_EQ(join(5000, "A.CHK.png", false), 0);
  bytes expected = slice(f.content, 0, 12288);
  const bytes middle_bytes = *read_file(sparse);
  expected.insert(expected.end(), middle_bytes.begin(), middle_bytes.end());
  expected.insert(expected.end(), tail.begin(), tail.begin() + 5000);
  EXPECT_EQ(read_file(f.out + "/A.CHK.png"), expected);
  EXPECT_LT(status_of(f.out + "/A.CHK.png").st_blocks * 512, 1 << 20);    // the holes stay holes
  EXPECT_EQ(status_of(f.out + "/A.CHK.png").st_mtim.tv_sec, 1600000000);  // the head's times
  // A move's copy never replaces; a stretch beyond its file writes nothing.
  EXPECT_EQ(join(5000, "A.CHK.png", false), EEXIST);
  EXPECT_EQ(join(9001, "A.CHK.zip", true), EINVAL);
  EXPECT_EQ(f.dir.names("out"), std::vector<std::string>{"A.CHK.png"});
}

// What tells the file examined: the same file opened again has its stamp,
// another file or the same one written to has another.
TEST(PosixJoinedCopy, TheStampOfAnOpenFile) {
  chain_files f;
  write_file(f.dir / "B.CHK", f.content);
  linux_file_system files;
  const folder_ref in = files.folder_at(f.dir.path());
  const std::optional<file_stamp> first = f.examined(files)->stamp();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size, 40000);
  EXPECT_EQ(f.examined(files)->stamp(), first);
  EXPECT_NE(files.open_entry(in, "B.CHK").file->stamp(), first);
  const struct timespec later[2] = {{1700000000, 0}, {1700000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, f.source.c_str(), later, 0), 0);  // changes the change time
  EXPECT_NE(f.examined(files)->stamp(), first);
}

// --- a move cut to the file's end ------------------------------------------

// An output this run wrote is taken back; a file of that name that the
// run did not write (one put there since) stays.
TEST(PosixRangeCopy, OutputsTakenBackOnlyWhereThisRunWroteThem) {
  chain_files f;
  linux_file_system files;
  files.begin_run();
  whole_calls calls{files, f};
  std::unique_ptr<open_file> file = f.examined(files);
  ASSERT_EQ(calls.copy(*file, 0, 12288, "A.CHK.jpg", false), 0);
  ASSERT_EQ(calls.copy(*file, 12288, 4096, "A.CHK.2.pdf", false), 0);
  write_file(f.dir / "other", to_bytes("put there by another"));
  EXPECT_EQ(files.remove_output(calls.out, "A.CHK.jpg"), 0);
  EXPECT_FALSE(exists_entry(f.out + "/A.CHK.jpg"));
  ASSERT_EQ(::rename((f.dir / "other").c_str(), (f.out + "/A.CHK.2.pdf").c_str()), 0);
  EXPECT_EQ(files.remove_output(calls.out, "A.CHK.2.pdf"), EEXIST);
  EXPECT_EQ(read_file(f.out + "/A.CHK.2.pdf"), to_bytes("put there by another"));
  EXPECT_EQ(files.remove_output(calls.out, "A.CHK.rest"), ENOENT);
}

TEST(PosixMoveAndCut, RenamedThenCutWithItsTimesKept) {
  chain_files f;
  linux_file_system files;
  whole_calls calls{files, f};
  std::unique_ptr<open_file> file = f.examined(files);
  ASSERT_EQ(calls.move_cut(file, "A.CHK.jpg", 12345), 0);
  EXPECT_EQ(file, nullptr);
  EXPECT_FALSE(exists_entry(f.source));
  EXPECT_EQ(read_file(f.out + "/A.CHK.jpg"), slice(f.content, 0, 12345));
  const struct stat moved = status_of(f.out + "/A.CHK.jpg");
  EXPECT_EQ(moved.st_mtim.tv_sec, 1600000000);
  EXPECT_EQ(moved.st_mtim.tv_nsec, 250);
  // A copy later in the run does not replace what the cut move wrote.
  write_file(f.dir / "B.CHK", to_bytes("other"));
  EXPECT_EQ(files.copy_file(f.dir / "B.CHK", f.out + "/A.CHK.jpg"), error_written_this_run);
}

TEST(PosixMoveAndCut, NotInPlaceNothingIsDoneAndTheFileStaysOpen) {
  const struct {
    const char* name;
    std::function<void(chain_files&, failing_os_calls&)> setup;
  } cases[] = {
      {"a second link", [](chain_files& f, failing_os_calls&) { ::link(f.source.c_str(), (f.dir / "L").c_str()); }},
      {"another file system", [](chain_files&, failing_os_calls& c) { c.fail("rename_noreplace", EXDEV); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chain_files f;
    failing_os_calls calls;
    c.setup(f, calls);
    linux_file_system files(calls);
    whole_calls call{files, f};
    std::unique_ptr<open_file> file = f.examined(files);
    EXPECT_EQ(call.move_cut(file, "A.CHK.jpg", 100), error_not_in_place);
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(read_file(f.source), f.content);
    EXPECT_EQ(f.dir.names("out"), std::vector<std::string>{});
  }
  // A link to the chain is not cut through.
  chain_files f;
  ASSERT_EQ(::symlink(f.source.c_str(), (f.dir / "L.CHK").c_str()), 0);
  linux_file_system files;
  const folder_ref in = files.folder_at(f.dir.path());
  open_outcome opened = files.open_entry(in, "L.CHK");
  EXPECT_EQ(files.move_entry_cut(opened.file, in, "L.CHK", files.folder_at(f.out), "L.CHK.jpg", 100).error,
            error_not_in_place);
}

TEST(PosixMoveAndCut, ACutThatFailsGivesTheWholeFileItsNameBack) {
  chain_files f;
  failing_os_calls calls;
  calls.fail("ftruncate", EIO);
  linux_file_system files(calls);
  whole_calls call{files, f};
  std::unique_ptr<open_file> file = f.examined(files);
  EXPECT_EQ(call.move_cut(file, "A.CHK.jpg", 100), error_write_failed);
  EXPECT_EQ(read_file(f.source), f.content);
  EXPECT_EQ(f.dir.names("out"), std::vector<std::string>{});
}

// The process dies right before the cut: the file is whole under its new name.
class dying_before_the_cut : public os_calls {
 public:
  os_result ftruncate(int, std::int64_t) override { ::_exit(0); }
};

TEST(PosixMoveAndCut, AKillBetweenTheMoveAndTheCutLeavesTheWholeFile) {
  chain_files f;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dying_before_the_cut calls;
    linux_file_system files(calls);
    whole_calls call{files, f};
    std::unique_ptr<open_file> file = f.examined(files);
    call.move_cut(file, "A.CHK.jpg", 100);
    ::_exit(1);  // not reached when the cut comes after the move
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(exists_entry(f.source));
  EXPECT_EQ(read_file(f.out + "/A.CHK.jpg"), f.content);
}

// --- the source after its outputs ------------------------------------------

// The removal procedure itself is proven by the tests of moves; here, that
// the source of copied outputs goes through it.
TEST(PosixRemoveEntry, TheFileExaminedGoesAChangedOneStays) {
  {
    chain_files f;
    linux_file_system files;
    whole_calls calls{files, f};
    EXPECT_EQ(calls.remove(f.examined(files)).error, 0);
    EXPECT_FALSE(exists_entry(f.source));
    EXPECT_EQ(f.dir.names(), std::vector<std::string>{"out"});
  }
  {
    chain_files f;
    linux_file_system files;
    whole_calls calls{files, f};
    std::unique_ptr<open_file> file = f.examined(files);
    const int fd = ::open(f.source.c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    EXPECT_EQ(calls.remove(std::move(file)).error, error_source_changed);
    EXPECT_EQ(read_file(f.source)->size(), f.content.size() + 1);
  }
}

}  // namespace
}  // namespace rekuper
