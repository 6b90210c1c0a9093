// Identification of a file from its head, first match deciding, with the
// container checks scanning the whole file.

#include "identify.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "expected_signatures.hpp"
#include "hex.hpp"
#include "memory_file.hpp"
#include "recording_view.hpp"
#include "signatures.hpp"

namespace rekuper {
namespace {

using testing::memory_file;
using testing::recording_view;
using namespace std::string_view_literals;

constexpr std::string_view office_status = "Prüfe auf Office-Dokument...";
constexpr std::string_view executable_status = "Prüfe auf Executeables...";
constexpr std::string_view html_status = "Prüfe auf HTML-Dokument...";

struct piece {
  std::size_t offset;
  std::string_view bytes;
};

// A file of `size` zero bytes (at least as long as its pieces) with the
// pieces written into it.
std::vector<std::uint8_t> file_bytes(std::size_t size, std::initializer_list<piece> pieces) {
  std::vector<std::uint8_t> bytes(size);
  for (const piece& p : pieces) {
    if (bytes.size() < p.offset + p.bytes.size()) bytes.resize(p.offset + p.bytes.size());
    for (std::size_t i = 0; i < p.bytes.size(); ++i) bytes[p.offset + i] = static_cast<std::uint8_t>(p.bytes[i]);
  }
  return bytes;
}

// The head text as the run makes it: the first 128 bytes, zeros past the end.
std::string head_text(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> head(128);
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), head.size()), head.begin());
  return BufferToHex(head, 127);
}

// A file that notes the status text shown when the scan first reads it.
class watched_file : public memory_file {
 public:
  watched_file(std::vector<std::uint8_t> bytes, const recording_view& view)
      : memory_file(std::move(bytes)), view_(view) {}
  io_result read(std::span<std::uint8_t> buffer) override {
    if (reads == 0) status_at_first_read = view_.status_text;
    return memory_file::read(buffer);
  }
  std::string status_at_first_read;

 private:
  const recording_view& view_;
};

struct identify_case {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::string_view extension;
  std::string_view status;  // the check that ran, empty when none did
};

TEST(IdentifyExtension, FirstMatchingRuleDecides) {
  const identify_case cases[] = {
      {"pdf with jpeg bytes further on", file_bytes(128, {{0, "%PDF-1.4"}, {60, "\xFF\xD8\xFF"}}), ".jpg", ""},
      {"pdf alone", file_bytes(128, {{0, "%PDF-1.4"}}), ".pdf", ""},
      {"OpenDocument text",
       file_bytes(128, {{0, "PK\x03\x04"sv}, {30, "mimetypeapplication/vnd.oasis.opendocument.text"}}), ".odt", ""},
      {"OpenDocument spreadsheet",
       file_bytes(128, {{0, "PK\x03\x04"sv}, {30, "mimetypeapplication/vnd.oasis.opendocument.spreadsheet"}}), ".ods",
       ""},
      {"OpenDocument presentation",
       file_bytes(128, {{0, "PK\x03\x04"sv}, {30, "mimetypeapplication/vnd.oasis.opendocument.presentation"}}), ".odp",
       ""},
      {"OpenDocument graphics",
       file_bytes(128, {{0, "PK\x03\x04"sv}, {30, "mimetypeapplication/vnd.oasis.opendocument.graphics"}}), ".odg", ""},
      {"plain zip", file_bytes(128, {{0, "PK\x03\x04"sv}, {30, "mimetype"}}), ".zip", ""},
      {"jpeg with big-endian Exif", file_bytes(128, {{0, "\xFF\xD8\xFF\xE1"}, {6, "Exif\0\0MM\0*"sv}}), ".jpg", ""},
      {"jpeg with little-endian Exif", file_bytes(128, {{0, "\xFF\xD8\xFF\xE1"}, {6, "Exif\0\0II*\0"sv}}), ".jpg", ""},
      {"big-endian tiff", file_bytes(128, {{0, "MM\0*"sv}}), ".tif", ""},
      {"little-endian tiff", file_bytes(128, {{0, "II*\0"sv}}), ".tif", ""},
      {"object and unit", file_bytes(128, {{0, "unit Main;"}, {40, "object Form1"}}), ".dfm", ""},
      {"unit alone", file_bytes(128, {{0, "unit Main;"}}), ".pas", ""},
      {"html tag and DOCTYPE", file_bytes(4000, {{0, "<!DOCTYPE html><html>"}, {3000, "<HTML"}}), ".htm", ""},
      {"DOCTYPE, tag beyond the head", file_bytes(4000, {{0, "<!DOCTYPE x>"}, {3000, "<html"}}), ".html", html_status},
      {"DOCTYPE without any tag", file_bytes(4000, {{0, "<!DOCTYPE x><body>"}}), "", html_status},
      {"mixed-case tag", file_bytes(128, {{0, "<Html><HEAD>"}}), "", ""},
      {"MZ across bytes", file_bytes(2000, {{10, "\x04\xD5\xA0"}, {1500, "This program"}}), ".exe", executable_status},
      {"MZ across bytes, nothing beyond", file_bytes(2000, {{10, "\x04\xD5\xA0"}}), "", executable_status},
      {"GIF87a", file_bytes(128, {{0, "GIF87a"}}), ".gif", ""},
      {"GIF89a", file_bytes(128, {{0, "GIF89a"}}), ".gif", ""},
      {"ID3 version 3", file_bytes(128, {{0, "ID3\x03"}}), ".mp3", ""},
      {"ID3 version 4", file_bytes(128, {{0, "ID3\x04"}}), ".mp3", ""},
      {"ID3 then 13", file_bytes(128, {{0, "ID3\x13"}}), "", ""},
      {"empty file", {}, "", ""},
      {"zero head", file_bytes(5000, {}), "", ""},
      {"CAFEBABE alone", file_bytes(0, {{0, "\xCA\xFE\xBA\xBE"}}), ".class", ""},
      {"CAFEBABE then 01", file_bytes(0, {{0, "\xCA\xFE\xBA\xBE\x01"}}), "", ""},
      {"CAFEBABE at an odd digit", file_bytes(0, {{0, "\x0C\xAF\xEB\xAB\xE0"}}), ".class", ""},
      {"Office file without Office patterns, MZ and RIFF in the head",
       file_bytes(3000, {{0, "\xD0\xCF\x11\xE0"}, {40, "MZ"}, {60, "RIFF"}, {2000, "This program"}}), "",
       office_status},
      {"Office file with Excel beyond the head",
       file_bytes(3000, {{0, "\xD0\xCF\x11\xE0"}, {40, "MZ"}, {2000, "Microsoft Excel"}}), ".xls", office_status},
  };
  for (const identify_case& c : cases) {
    SCOPED_TRACE(c.name);
    recording_view view;
    watched_file file(c.bytes, view);
    const identification got = IdentifyExtension(head_text(c.bytes), file, view);
    EXPECT_EQ(got.extension, c.extension);
    EXPECT_EQ(got.read_error, 0);
    EXPECT_EQ(view.status_text, c.status);
    if (c.status.empty()) {
      // No container check: the file is not read and the scan bar untouched.
      EXPECT_EQ(file.reads, 0);
      EXPECT_TRUE(view.scan.history.empty());
    } else {
      EXPECT_EQ(file.status_at_first_read, c.status) << "status text set before the scan";
      EXPECT_FALSE(view.scan.history.empty());
      EXPECT_FALSE(view.scan.visible());
    }
  }
}

TEST(IdentifyExtension, EveryAlternativeIsFoundByItsOwnRuleAtEvenAndOddDigits) {
  for (const testing::expected_rule& want : testing::expected_rules())
    for (std::string_view pattern : want.patterns) {
      for (std::size_t at : {std::size_t{16}, std::size_t{17}, 256 - pattern.size()}) {
        std::string head(256, '0');
        head.replace(at, pattern.size(), pattern);
        const head_rule* found = first_rule_in(head);
        ASSERT_NE(found, nullptr) << "pattern " << pattern << " at " << at;
        EXPECT_EQ(found->number, want.number) << "pattern " << pattern << " at " << at;
      }
    }
  EXPECT_EQ(first_rule_in(std::string(256, '0')), nullptr);
}

// The bytes that hex digits of even length stand for.
std::string bytes_of(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

TEST(IdentifyExtension, EachContainerCheckMapsEveryIndexToItsExtension) {
  for (const testing::expected_check& want : testing::expected_checks()) {
    const std::string trigger = bytes_of(want.trigger);
    for (std::size_t index = 0; index < want.patterns.size(); ++index) {
      const std::string planted = bytes_of(want.patterns[index]);
      const auto bytes = file_bytes(3000, {{0, trigger}, {2500, planted}});
      recording_view view;
      memory_file file(bytes);
      const identification got = IdentifyExtension(head_text(bytes), file, view);
      EXPECT_EQ(got.extension, want.extensions[index]) << want.trigger << " index " << index;
      EXPECT_EQ(view.status_text, want.status_text);
    }
  }
}

TEST(IdentifyExtension, StatusTextOfTheLastCheckStaysThroughLaterFiles) {
  recording_view view;
  const auto office_file = file_bytes(1000, {{0, "\xD0\xCF\x11\xE0"}});
  memory_file first(office_file);
  EXPECT_EQ(IdentifyExtension(head_text(office_file), first, view).extension, "");
  EXPECT_EQ(view.status_text, office_status);

  const auto jpeg = file_bytes(128, {{0, "\xFF\xD8\xFF\xE0"}});
  memory_file second(jpeg);
  EXPECT_EQ(IdentifyExtension(head_text(jpeg), second, view).extension, ".jpg");
  EXPECT_EQ(view.status_text, office_status);

  const auto nothing = file_bytes(128, {});
  memory_file third(nothing);
  EXPECT_EQ(IdentifyExtension(head_text(nothing), third, view).extension, "");
  EXPECT_EQ(view.status_text, office_status);
}

TEST(IdentifyExtension, ContainerScanThatCannotReadTheFileSaysSo) {
  const auto bytes = file_bytes(5000, {{0, "RIFF"}});
  recording_view view;
  memory_file file(bytes);
  file.fail_read_at(3000, EIO);
  const identification got = IdentifyExtension(head_text(bytes), file, view);
  EXPECT_EQ(got.extension, "");
  EXPECT_EQ(got.read_error, EIO);
  EXPECT_FALSE(view.scan.visible());

  // A plain head rule never reads the file, so a bad file does not matter.
  const auto pdf = file_bytes(5000, {{0, "%PDF"}});
  memory_file bad(pdf);
  bad.fail_read_at(0, EIO);
  EXPECT_EQ(IdentifyExtension(head_text(pdf), bad, view).extension, ".pdf");
  EXPECT_EQ(IdentifyExtension(head_text(pdf), bad, view).read_error, 0);
}

}  // namespace
}  // namespace rekuper
