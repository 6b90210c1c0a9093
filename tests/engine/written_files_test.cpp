// The record of what a run wrote: identities found again, and a path found
// under any spelling that folds alike, with the names it was written
// under; never a path of another output folder, of other names that hold
// the same bytes, or one that only begins the same.

#include "written_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rekuper {
namespace {

using names = std::vector<std::string>;

TEST(WrittenFiles, IdentitiesAreFoundAgainAndNoOthers) {
  written_files written;
  EXPECT_TRUE(written.empty());
  for (std::uint64_t i = 0; i < 5000; ++i) written.add("out", names{"F" + std::to_string(i)}, {7, i * 13});
  EXPECT_FALSE(written.empty());
  for (std::uint64_t i = 0; i < 5000; ++i) {
    EXPECT_TRUE(written.has({7, i * 13})) << i;
    EXPECT_FALSE(written.has({8, i * 13})) << i;
  }
  EXPECT_FALSE(written.has({}));
  written.add("out", names{"Z"}, {});
  EXPECT_TRUE(written.has({}));
  written.clear();
  EXPECT_TRUE(written.empty());
  EXPECT_FALSE(written.has({7, 0}));
}

TEST(WrittenFiles, APathIsFoundUnderEverySpellingThatFoldsAlike) {
  written_files written;
  written.add("out", names{"Ärger", "PIC0000.CHK.jpg"}, {1, 1});
  written.add("out", names{"ΟΔΟΣ.CHK.txt"}, {1, 2});
  written.add("out", names{"ab", "c"}, {1, 3});
  written.add("out", names{"äRGER", "pic0000.chk.JPG"}, {1, 4});  // the first spelling stays
  const struct {
    std::string output;
    names asked;
    std::optional<names> found;
  } cases[] = {
      {"out", {"Ärger", "PIC0000.CHK.jpg"}, names{"Ärger", "PIC0000.CHK.jpg"}},
      {"out", {"ärger", "pic0000.chk.jpg"}, names{"Ärger", "PIC0000.CHK.jpg"}},
      {"out", {"οδος.chk.TXT"}, names{"ΟΔΟΣ.CHK.txt"}},  // the final sigma folds as the other
      {"out", {"οδοσ.CHK.txt"}, names{"ΟΔΟΣ.CHK.txt"}},
      {"out", {"oδος.chk.txt"}, std::nullopt},              // a Latin o
      {"OUT", {"ärger", "pic0000.chk.jpg"}, std::nullopt},  // the output text as it is
      {"out", {"a", "bc"}, std::nullopt},                   // the same bytes in other names
      {"out", {"abc"}, std::nullopt},
      {"out", {"Ärger"}, std::nullopt},  // a beginning only
      {"out", {"Ärger", "PIC0000.CHK.jpg", "x"}, std::nullopt},
      {"other", {"ab", "c"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output + ": " + c.asked.front());
    EXPECT_EQ(written.written_as(c.output, c.asked), c.found);
  }
}

TEST(WrittenFiles, EveryPathOfAManyThousandFileRunIsFound) {
  written_files written;
  for (int i = 0; i < 20000; ++i)
    written.add("out", names{"jpg", "FILE" + std::to_string(i) + ".CHK.jpg"}, {1, static_cast<std::uint64_t>(i + 1)});
  for (int i = 0; i < 20000; ++i) {
    const names asked{"JPG", "file" + std::to_string(i) + ".chk.jpg"};
    const auto found = written.written_as("out", asked);
    ASSERT_TRUE(found) << i;
    EXPECT_EQ(found->back(), "FILE" + std::to_string(i) + ".CHK.jpg");
  }
  EXPECT_FALSE(written.written_as("out", names{"jpg", "FILE20000.CHK.jpg"}));
}

}  // namespace
}  // namespace rekuper
