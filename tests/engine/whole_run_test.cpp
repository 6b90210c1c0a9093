// Whole runs over a folder in memory where a boundary decides: a signature
// in the last bytes of the head, or just past it; folder texts that end in
// a separator.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.hpp"
#include "chk_samples.hpp"
#include "fake_file_system.hpp"
#include "recording_view.hpp"
#include "recovery.hpp"

namespace rekuper {
namespace {

using testing::bytes;
using testing::fake_file_system;
using testing::recording_view;
using lines = std::vector<std::string>;

const std::string separator = "--------------------------";

// The log of a run over one entry, in the C locale.
lines log_of_one_entry(const std::string& name, const std::string& extension) {
  lines log = {"Geht los...", separator, "1 .CHK Dateien im VZ gefunden!"};
  if (!extension.empty()) log.push_back(" --> " + name + " als " + extension + " identifiziert");
  log.insert(log.end(), {separator, "Statistik", "CHK-Dateien: 1",
                         extension.empty() ? "davon identifiziert: 0" : "davon identifiziert: 1",
                         extension.empty() ? "Quote: 0.00 %" : "Quote: 100.00 %", separator, "Ende :)",
                         "P.S. Hoffentlich konnte ich dir helfen!"});
  return log;
}

// `size` bytes of 0x55 ("U", part of no signature) with `text` at `offset`.
bytes filler_with(std::size_t size, std::size_t offset, bytes text) {
  bytes out(size, 0x55);
  std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
  return out;
}

TEST(WholeRun, TheHeadIsEveryOneOfTheFirst128BytesAndNoMore) {
  const bytes wpc = {'W', 'P', 'C'};
  const struct {
    const char* name;
    bytes content;
    std::string extension;
  } cases[] = {
      {"WPC in bytes 125 to 127 of a file of 128 bytes", filler_with(128, 125, wpc), ".wpg"},
      {"WPC in bytes 125 to 127 of a longer file", filler_with(1000, 125, wpc), ".wpg"},
      {"WPC across the end of the head", filler_with(1000, 126, wpc), ""},
      // "4944330" ends in the high half of the byte after ID3.
      {"ID3 and its version byte in bytes 124 to 127", filler_with(1000, 124, {'I', 'D', '3', 0x04}), ".mp3"},
      {"ID3 in bytes 125 to 127, its version byte after the head", filler_with(1000, 125, {'I', 'D', '3', 0x03}), ""},
      // The head only starts the executable check; the scan finds the rest.
      {"MZ in bytes 126 and 127", filler_with(2000, 126, {'M', 'Z'}), ""},
      {"MZ in bytes 126 and 127, \"This program\" further on",
       [] {
         bytes out = filler_with(2000, 126, {'M', 'Z'});
         const std::string_view words = "This program";
         std::copy(words.begin(), words.end(), out.begin() + 1500);
         return out;
       }(),
       ".exe"},
      // A file shorter than the head is examined as its bytes and zero bytes.
      {"CA FE BA BE alone", {0xCA, 0xFE, 0xBA, 0xBE}, ".class"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_file_system fs;
    fs.add_folder("in");
    fs.add_folder("out");
    fs.add_file("in/FILE0000.CHK", c.content);
    recording_view view;
    view.input = "in";
    view.output = "out";
    recovery run(view, fs);
    run.run();
    EXPECT_EQ(view.log, log_of_one_entry("FILE0000.CHK", c.extension));
    EXPECT_EQ(fs.names_in("out"), c.extension.empty() ? lines{} : lines{"FILE0000.CHK" + c.extension});
  }
}

TEST(WholeRun, AFolderTextEndingInASeparatorIsJoinedWithOne) {
  for (const int choice : {0, 1}) {
    SCOPED_TRACE(choice == 0 ? "copy" : "move");
    fake_file_system fs;
    fs.add_folder("in");
    fs.add_folder("out");
    fs.add_file("in/A.CHK", testing::jpeg_sample());
    lines opened;
    fs.on_open = [&](const std::string& path) { opened.push_back(path); };
    recording_view view;
    view.input = "in/";
    view.output = "out/";
    view.choice = choice;
    recovery run(view, fs);
    run.run();
    EXPECT_EQ(opened, lines{"in/A.CHK"});
    EXPECT_EQ(view.log, log_of_one_entry("A.CHK", ".jpg"));
    EXPECT_EQ(fs.content("out/A.CHK.jpg"), testing::jpeg_sample());
    EXPECT_EQ(fs.names_in("in"), choice == 0 ? lines{"A.CHK"} : lines{});
  }
}

}  // namespace
}  // namespace rekuper
