// The ZIP walk: what it must catch beyond the standard cases of the samples.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crc32_table.hpp"
#include "fixture_search.hpp"
#include "sample_cases.hpp"
#include "validators.hpp"
#include "zip_end.hpp"

namespace {

using namespace rekuper::whole;
using rekuper::whole::testing::bytes;
using rekuper::whole::testing::find;
using rekuper::whole::testing::put_le;
using rekuper::whole::testing::u32le;
using rekuper::whole::testing::judged;

TEST(ArchiveValidators, Samples) { rekuper::whole::testing::check_family("archive"); }


TEST(ZipEnd, StoredMemberWithWrongCrcIsDamagedAtItsData) {
  bytes file = rekuper::whole::testing::read_sample("archive-stored.zip");
  // The first member's data follows its 30-byte header and its name.
  const std::size_t data = 30 + file[26] + file[28];
  file[data + 100] ^= 0x01;
  const file_end found = judged(zip_end, file);
  EXPECT_EQ(found.state, end_state::damaged);
  EXPECT_EQ(found.at, data);
}

TEST(ZipEnd, DeflatedMemberWithItsSizesInTheLocalHeaderIsInflatedAndChecked) {
  // python3's zipfile gives each member's sizes and CRC in its local header;
  // the second member (noise, deflated to more than its size) begins at 5516.
  const bytes sample = rekuper::whole::testing::read_sample("archive-python.zip");
  const std::size_t second = 5516;
  ASSERT_EQ(u32le(sample, second), 0x04034B50u);
  const std::size_t data = second + 30 + sample[second + 26] + sample[second + 28];
  struct change {
    const char* what;
    std::size_t offset;
    std::uint8_t mask;
    std::size_t at;  // where the walk must find the fault
  };
  for (const change& c : {
           change{"the CRC in the local header", second + 14, 0x01, data},
           change{"the size in the local header", second + 22, 0x02, second},
           change{"the compressed size in the local header", second + 18, 0x01, second},
       }) {
    bytes file = sample;
    file[c.offset] ^= c.mask;
    const file_end found = judged(zip_end, file);
    EXPECT_EQ(found.state, end_state::damaged) << c.what;
    EXPECT_EQ(found.at, c.at) << c.what << ": " << found.reason;
  }
  // A byte of the compressed data changed: the stream breaks or its CRC
  // does not match, inside the member either way.
  bytes file = sample;
  file[data + 3000] ^= 0x10;
  const file_end found = judged(zip_end, file);
  EXPECT_EQ(found.state, end_state::damaged);
  EXPECT_GE(found.at, data);
  EXPECT_LT(found.at, data + 6005);
}

// A ZIP of one member whose local header gives its sizes and CRC; with flag
// 8 they stand again in a signed descriptor after its data.
bytes zip_of_one(std::uint16_t method, std::uint16_t flags, const bytes& data, std::uint64_t size, std::uint32_t crc) {
  const std::string name = "a.txt";
  bytes file;
  put_le(file, 0, 0x04034B50), put_le(file, 4, 20, 2), put_le(file, 6, flags, 2), put_le(file, 8, method, 2);
  put_le(file, 14, crc), put_le(file, 18, data.size()), put_le(file, 22, size);
  put_le(file, 26, name.size(), 2), put_le(file, 28, 0, 2);
  file.insert(file.end(), name.begin(), name.end());
  file.insert(file.end(), data.begin(), data.end());
  if (flags & 8) {
    const std::size_t descriptor = file.size();
    put_le(file, descriptor, 0x08074B50), put_le(file, descriptor + 4, crc);
    put_le(file, descriptor + 8, data.size()), put_le(file, descriptor + 12, size);
  }
  const std::size_t central = file.size();
  put_le(file, central, 0x02014B50), put_le(file, central + 4, 20, 2), put_le(file, central + 6, 20, 2);
  put_le(file, central + 8, flags, 2), put_le(file, central + 10, method, 2), put_le(file, central + 16, crc);
  put_le(file, central + 20, data.size()), put_le(file, central + 24, size);
  put_le(file, central + 28, name.size(), 2), put_le(file, central + 42, 0);
  file.insert(file.end(), name.begin(), name.end());
  const std::size_t end = file.size();
  put_le(file, end, 0x06054B50), put_le(file, end + 8, 1, 2), put_le(file, end + 10, 1, 2);
  put_le(file, end + 12, end - central), put_le(file, end + 16, central), put_le(file, end + 20, 0, 2);
  return file;
}

TEST(ZipEnd, StoredMemberWithSizesAndADescriptorIsCheckedByTheDescriptorsCrc) {
  const bytes content(3000, 'x');
  const std::uint32_t crc = crc32_update(0, content);
  const bytes good = zip_of_one(0, 8, content, content.size(), crc);
  const file_end whole = judged(zip_end, good);
  ASSERT_EQ(whole.state, end_state::complete) << whole.reason;
  EXPECT_EQ(whole.end, good.size());
  const file_end wrong = judged(zip_end, zip_of_one(0, 8, content, content.size(), crc ^ 1));
  EXPECT_EQ(wrong.state, end_state::damaged);
  EXPECT_EQ(wrong.at, 30u + 5);  // the member's data
}

// An empty member marked deflated with no data at all: nothing to inflate,
// but nothing may be claimed for it either.
TEST(ZipEnd, EmptyDeflatedMemberWithoutData) {
  const bytes empty;
  const bytes file = zip_of_one(8, 0, empty, 0, 0);
  const file_end whole = judged(zip_end, file);
  ASSERT_EQ(whole.state, end_state::complete) << whole.reason;
  EXPECT_EQ(whole.end, file.size());
  EXPECT_EQ(judged(zip_end, zip_of_one(8, 0, empty, 10, 0)).state, end_state::damaged);
  EXPECT_EQ(judged(zip_end, zip_of_one(8, 0, empty, 0, 0x1234)).state, end_state::damaged);
}

TEST(ZipEnd, InflatedMemberWithWrongCrcIsDamaged) {
  // The streamed archive's members carry their CRC in a descriptor after the data.
  bytes file = rekuper::whole::testing::read_sample("archive-infozip-stream.zip");
  const std::size_t descriptor = find(file, "PK\x07\x08");
  ASSERT_LT(descriptor, file.size());
  file[descriptor + 4] ^= 0x80;
  EXPECT_EQ(judged(zip_end, file).state, end_state::damaged);
}

TEST(ZipEnd, DirectoryThatNamesNoLocalHeaderIsDamaged) {
  bytes file = rekuper::whole::testing::read_sample("archive-python.zip");
  const std::size_t central = find(file, "PK\x01\x02");
  ASSERT_LT(central, file.size());
  put_le(file, central + 42, 7);  // the local header offset
  const file_end found = judged(zip_end, file);
  EXPECT_EQ(found.state, end_state::damaged);
  EXPECT_EQ(found.at, central);
}

TEST(ZipEnd, CommentThatRunsPastTheEndIsTruncated) {
  bytes file = rekuper::whole::testing::read_sample("archive-python.zip");
  const std::size_t end = find(file, "PK\x05\x06");
  file[end + 20] += 1;  // one byte more of comment than the file holds
  EXPECT_EQ(judged(zip_end, file).state, end_state::truncated);
}

TEST(ZipEnd, EndRecordThatDisagreesWithTheDirectoryIsDamaged) {
  bytes file = rekuper::whole::testing::read_sample("archive-infozip-zip64.zip");
  const std::size_t record = find(file, "PK\x06\x06");
  ASSERT_LT(record, file.size());
  file[record + 32] += 1;  // one entry more than the directory holds
  const file_end found = judged(zip_end, file);
  EXPECT_EQ(found.state, end_state::damaged);
  EXPECT_EQ(found.at, record);
}

TEST(ZipEnd, EntriesThatTheDirectoryDoesNotNameAreNotJudged) {
  // The first entry's central header taken out (and the end record's count and size made to fit).
  bytes file = rekuper::whole::testing::read_sample("archive-stored.zip");
  const std::size_t first = find(file, "PK\x01\x02"), second = find(file, "PK\x01\x02", first + 4);
  ASSERT_LT(second, file.size());
  file.erase(file.begin() + static_cast<std::ptrdiff_t>(first), file.begin() + static_cast<std::ptrdiff_t>(second));
  const std::size_t end = find(file, "PK\x05\x06");
  file[end + 8] -= 1;
  file[end + 10] -= 1;
  put_le(file, end + 12, static_cast<std::uint32_t>(end - first));
  EXPECT_EQ(judged(zip_end, file).state, end_state::uncertain);
}

TEST(ZipEnd, SigningBlockBeforeTheDirectoryIsPartOfTheFile) {
  // An APK's signing block: its size, pairs, the size again, the magic.
  bytes file = rekuper::whole::testing::read_sample("archive-python.zip");
  const std::size_t central = find(file, "PK\x01\x02");
  bytes block(8 + 40 + 8 + 16, 0x33);
  const std::uint64_t size = block.size() - 8;
  for (int i = 0; i < 8; ++i) block[i] = block[8 + 40 + i] = static_cast<std::uint8_t>(size >> (8 * i));
  std::copy_n("APK Sig Block 42", 16, block.begin() + 56);
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(central), block.begin(), block.end());
  // The end record names the directory where it now stands.
  const std::size_t end = find(file, "PK\x05\x06");
  put_le(file, end + 16, static_cast<std::uint32_t>(central + block.size()));
  const file_end found = judged(zip_end, file);
  ASSERT_EQ(found.state, end_state::complete) << found.reason;
  EXPECT_EQ(found.end, file.size());
}

TEST(ZipEnd, StartsOnlyOnALocalHeader) {
  const bytes head = rekuper::whole::testing::read_sample("archive-pandoc.docx");
  EXPECT_TRUE(zip_starts(std::span<const std::uint8_t>(head).first(64)));
  bytes other = head;
  other[8] = 77;  // no such method
  EXPECT_FALSE(zip_starts(std::span<const std::uint8_t>(other).first(64)));
  EXPECT_FALSE(zip_starts(std::span<const std::uint8_t>(head).first(20)));
}

}  // namespace
