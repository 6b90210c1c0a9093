// What whole files ask of the Windows file system (under Wine: the Z:
// drive): the volume of a folder, copies of stretches of the examined file,
// a move cut to the file's end, the removal of a source after its copies.

#include <gtest/gtest.h>
#include <windows.h>

#include "win32_file_system.hpp"
#include "win32_temp_folder.hpp"

namespace rekuper {
namespace {

using testing::win32_temp_folder;
using win32::win32_file_system;

TEST(Win32WholeFiles, TheVolumeByTheNameOfItsFileSystem) {
  EXPECT_EQ(win32::format_of_volume(L"FAT"), volume_format::fat);
  EXPECT_EQ(win32::format_of_volume(L"FAT32"), volume_format::fat);
  EXPECT_EQ(win32::format_of_volume(L"exFAT"), volume_format::fat);
  EXPECT_EQ(win32::format_of_volume(L"NTFS"), volume_format::ntfs);
  EXPECT_EQ(win32::format_of_volume(L"ReFS"), volume_format::unknown);
  win32_temp_folder folder;
  folder.write(L"A.CHK", "12345");
  win32_file_system files;
  const folder_ref place = files.folder_at(folder.utf8());
  const folder_volume volume = files.volume_of(place);
  if (volume.format == volume_format::fat) EXPECT_GT(volume.cluster_size, 0u);
  else EXPECT_EQ(volume.cluster_size, 0u);
  EXPECT_EQ(files.entry_size(place, "A.CHK"), 5);
  folder.make_folder(L"S.CHK");
  EXPECT_EQ(files.entry_size(place, "S.CHK"), std::nullopt);
  EXPECT_EQ(files.entry_size(place, "none.CHK"), std::nullopt);
}

TEST(Win32WholeFiles, StretchesOfTheExaminedFile) {
  win32_temp_folder in, out;
  in.write(L"A.CHK", "0123456789abcdefghij");
  out.write(L"A.CHK.2.pdf", "from before");
  win32_file_system files;
  const folder_ref from = files.folder_at(in.utf8()), to = files.folder_at(out.utf8());
  open_outcome opened = files.open_entry(from, "A.CHK");
  ASSERT_TRUE(opened.file);
  const auto copy = [&](std::int64_t offset, std::int64_t length, const char* target, bool replace) {
    return files.copy_entry_range(*opened.file, from, "A.CHK", offset, length, to, target, replace).error;
  };
  ASSERT_EQ(copy(0, 10, "A.CHK.jpg", true), 0);
  EXPECT_EQ(copy(10, 6, "A.CHK.2.pdf", false), EEXIST);
  ASSERT_EQ(copy(10, 6, "A.CHK.2.pdf", true), 0);
  ASSERT_EQ(copy(16, 4, "A.CHK.rest", false), 0);
  EXPECT_EQ(copy(16, 5, "A.CHK.x", true), EINVAL);
  EXPECT_EQ(out.read(L"A.CHK.jpg"), "0123456789");
  EXPECT_EQ(out.read(L"A.CHK.2.pdf"), "abcdef");
  EXPECT_EQ(out.read(L"A.CHK.rest"), "ghij");
  EXPECT_EQ(out.names(), (std::vector<std::string>{"A.CHK.2.pdf", "A.CHK.jpg", "A.CHK.rest"}));
}

// A joined file: stretches of several examined files one after another,
// all or nothing; and the stamp that tells the file examined.
TEST(Win32WholeFiles, StretchesOfSeveralFilesJoinedAndTheirStamps) {
  win32_temp_folder in, out;
  in.write(L"A.CHK", "0123456789");
  in.write(L"B.CHK", "abcdefghij");
  win32_file_system files;
  const folder_ref from = files.folder_at(in.utf8()), to = files.folder_at(out.utf8());
  open_outcome head = files.open_entry(from, "A.CHK"), piece = files.open_entry(from, "B.CHK");
  ASSERT_TRUE(head.file && piece.file);
  const auto join = [&](std::int64_t piece_length, const char* target, bool replace) {
    const joined_stretch stretches[] = {{head.file.get(), from, "A.CHK", 0, 10},
                                        {piece.file.get(), from, "B.CHK", 0, piece_length}};
    return files.copy_joined(stretches, to, target, replace).error;
  };
  ASSERT_EQ(join(4, "A.CHK.png", false), 0);
  EXPECT_EQ(out.read(L"A.CHK.png"), "0123456789abcd");
  EXPECT_EQ(join(4, "A.CHK.png", false), EEXIST);
  EXPECT_EQ(join(11, "A.CHK.zip", true), EINVAL);
  EXPECT_EQ(out.names(), std::vector<std::string>{"A.CHK.png"});

  const std::optional<file_stamp> stamp = head.file->stamp();
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->size, 10);
  EXPECT_NE(piece.file->stamp(), stamp);
  head.file.reset();
  EXPECT_EQ(files.open_entry(from, "A.CHK").file->stamp(), stamp);
  in.write(L"A.CHK", "0123456789");  // written again: another change time
  EXPECT_NE(files.open_entry(from, "A.CHK").file->stamp(), stamp);
}

TEST(Win32WholeFiles, AMoveCutToTheEndAndTheRemovalOfTheFileExamined) {
  win32_temp_folder in, out;
  in.write(L"A.CHK", "0123456789abcdefghij");
  win32_file_system files;
  const folder_ref from = files.folder_at(in.utf8()), to = files.folder_at(out.utf8());
  open_outcome opened = files.open_entry(from, "A.CHK");
  ASSERT_TRUE(opened.file);
  ASSERT_EQ(files.move_entry_cut(opened.file, from, "A.CHK", to, "A.CHK.jpg", 7).error, 0);
  EXPECT_EQ(out.read(L"A.CHK.jpg"), "0123456");
  EXPECT_TRUE(in.names().empty());

  in.write(L"B.CHK", "bytes");
  opened = files.open_entry(from, "B.CHK");
  ASSERT_TRUE(opened.file);
  EXPECT_EQ(files.remove_entry(std::move(opened.file), from, "B.CHK").error, 0);
  EXPECT_TRUE(in.names().empty());
}

}  // namespace
}  // namespace rekuper
