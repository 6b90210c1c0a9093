// Entries kept packed: each comes back with every field as it was given
// (texts of any bytes and length, numbers of any sign, a zero apart from an
// unknown), across the blocks; and a report writes them byte for byte as it
// writes the same entries unpacked, in pieces that make up the whole.

#include "packed_entries.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <string>
#include <vector>

#include "report_writers.hpp"
#include "run_report.hpp"

namespace rekuper {
namespace {

void expect_same(const report_entry& got, const report_entry& want) {
  EXPECT_EQ(got.filename, want.filename);
  EXPECT_EQ(got.size, want.size);
  EXPECT_EQ(got.modified, want.modified);
  EXPECT_EQ(got.extension, want.extension);
  EXPECT_EQ(got.basis, want.basis);
  EXPECT_EQ(got.action, want.action);
  EXPECT_EQ(got.target, want.target);
  EXPECT_EQ(got.error, want.error);
  EXPECT_EQ(got.sha256, want.sha256);
  EXPECT_EQ(got.state, want.state);
  EXPECT_EQ(got.logical_size, want.logical_size);
  EXPECT_EQ(got.slack_bytes, want.slack_bytes);
  EXPECT_EQ(got.detail, want.detail);
  EXPECT_EQ(got.cluster_size, want.cluster_size);
  EXPECT_EQ(got.further_files, want.further_files);
  EXPECT_EQ(got.part, want.part);
  EXPECT_EQ(got.split_from, want.split_from);
  EXPECT_EQ(got.parts, want.parts);
  EXPECT_EQ(got.joined_into, want.joined_into);
}

report_entry every_field_set(int i) {
  report_entry e;
  e.filename = "sub/FILE" + std::to_string(i) + ".CHK";
  e.size = i;
  e.modified = -1 - i;  // before 1970
  e.extension = "jpg";
  e.basis = "18";
  e.action = static_cast<entry_action>(i % 8);  // every action
  e.target = "sub/FILE" + std::to_string(i) + ".CHK.jpg";
  e.error = "Datenträger voll";
  e.sha256 = std::string(64, 'a');
  e.state = "trimmed";
  e.logical_size = std::numeric_limits<std::int64_t>::max();
  e.slack_bytes = std::numeric_limits<std::int64_t>::min();
  e.detail = std::string("ends\0early \xFF", 12);  // any bytes
  e.cluster_size = 4096;
  e.further_files = 0;  // known to be none: not the same as unknown
  e.part = 2;
  e.split_from = "sub/FILE0.CHK";
  e.parts = {"sub/FILE" + std::to_string(i) + ".CHK", "", "sub/FILE9.CHK"};  // an empty one among them
  e.joined_into = "sub/FILE1.CHK";
  return e;
}

TEST(PackedEntries, EachEntryComesBackWithEveryFieldAsGiven) {
  std::vector<report_entry> given;
  given.emplace_back();  // nothing known at all
  report_entry zeros;
  zeros.size = 0;
  zeros.modified = 0;
  given.push_back(zeros);
  given.push_back(every_field_set(1));
  report_entry huge = every_field_set(2);
  huge.detail.assign(3 << 20, 'x');  // larger than a block
  given.push_back(huge);
  for (int i = 3; i < 40000; ++i) {
    report_entry named;
    named.filename = "F" + std::to_string(i);
    given.push_back(i % 2 ? every_field_set(i) : named);
  }

  packed_entries packed;
  for (const report_entry& e : given) packed.add(e);
  ASSERT_EQ(packed.size(), given.size());
  report_entry reused = every_field_set(9);  // what it held before is replaced
  for (std::size_t i = 0; i < given.size(); ++i) {
    SCOPED_TRACE(i);
    packed.get(i, reused);
    expect_same(reused, given[i]);
    if (::testing::Test::HasFailure()) return;
  }
  expect_same(packed[2], given[2]);
  packed.clear();
  EXPECT_TRUE(packed.empty());
}

TEST(PackedEntries, AReportWritesThemAsItWritesTheSameEntriesUnpacked) {
  run_report plain;
  plain.program = "rekuper-cli";
  plain.options.hash = true;
  plain.options.verify = true;
  plain.options.join = true;  // every column
  for (int i = 0; i < 12000; ++i) plain.entries.push_back(every_field_set(i));
  plain.entries[5].filename = "sub/X\xFF.CHK";  // a name that needs its bytes
  run_report packed = plain;
  packed.entries.clear();
  for (const report_entry& e : plain.entries) packed.packed.add(e);

  for (const report_format format : {report_format::csv, report_format::json}) {
    SCOPED_TRACE(format == report_format::csv ? "csv" : "json");
    const std::string whole = report_text(plain, format);
    EXPECT_EQ(report_text(packed, format), whole);
    std::string joined;
    int pieces = 0;
    EXPECT_EQ(write_report_text(packed, format,
                                [&](std::string_view piece) {
                                  joined += piece;
                                  ++pieces;
                                  return 0;
                                }),
              0);
    EXPECT_EQ(joined, whole);
    EXPECT_GT(pieces, 1) << "a large report comes in pieces";
    // A piece that cannot be written ends the writing with its error.
    int calls = 0;
    EXPECT_EQ(write_report_text(packed, format, [&](std::string_view) { return ++calls == 1 ? ENOSPC : 0; }), ENOSPC);
    EXPECT_EQ(calls, 1);
  }
  // Unpacked entries come first, then the packed ones.
  run_report both = packed;
  both.entries.push_back(every_field_set(-1));
  const std::string json = report_json(both);
  ASSERT_NE(json.find("FILE-1.CHK"), std::string::npos);  // the folders joined by the platform's separator
  EXPECT_LT(json.find("FILE-1.CHK"), json.find("FILE0.CHK"));
}

}  // namespace
}  // namespace rekuper
