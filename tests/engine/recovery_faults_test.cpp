// Runs over a folder in memory whose disk misbehaves: every failure gets its
// line where it happens, the run goes on to its last line, the statistics
// add up, and no file's bytes are lost.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "chk_samples.hpp"
#include "fake_file_system.hpp"
#include "recording_view.hpp"
#include "recovery.hpp"

namespace rekuper {
namespace {

using testing::fake_file_system;
using testing::recording_view;
using bytes = std::vector<std::uint8_t>;

constexpr std::string_view separator = "--------------------------";

struct fault_case {
  const char* name;
  int choice;  // 0 copy, 1 move
  bytes b;     // what B.CHK holds; A.CHK is a JPEG image, C.CHK a PDF document
  std::function<void(fake_file_system&)> fault;
  std::vector<std::string> b_lines;  // B's log lines
  std::int64_t identified, unreadable, not_moved;
  std::vector<std::string> out;  // what the output folder holds afterwards
};

std::vector<std::string> expected_log(const fault_case& c) {
  std::vector<std::string> log = {"Geht los...", std::string(separator), "3 .CHK Dateien im VZ gefunden!",
                                  " --> A.CHK als .jpg identifiziert"};
  log.insert(log.end(), c.b_lines.begin(), c.b_lines.end());
  log.insert(log.end(), {" --> C.CHK als .pdf identifiziert", std::string(separator), "Statistik", "CHK-Dateien: 3",
                         "davon identifiziert: " + std::to_string(c.identified)});
  if (c.unreadable) log.push_back("davon nicht lesbar: " + std::to_string(c.unreadable));
  if (c.not_moved) log.push_back("davon nicht übertragen: " + std::to_string(c.not_moved));
  log.insert(log.end(), {c.identified == 3 ? "Quote: 100.00 %" : "Quote: 66.67 %", std::string(separator), "Ende :)",
                         "P.S. Hoffentlich konnte ich dir helfen!"});
  return log;
}

TEST(RecoveryFaults, EveryFailureIsLoggedAndNoByteIsLost) {
  const bytes jpeg = testing::jpeg_sample();
  const bytes office = testing::office_sample(4000, 3000);
  const fault_case cases[] = {
      {"no fault, deep scan",
       0,
       office,
       [](fake_file_system&) {},
       {" --> B.CHK als .doc identifiziert"},
       3,
       0,
       0,
       {"A.CHK.jpg", "B.CHK.doc", "C.CHK.pdf"}},
      {"open refused",
       0,
       jpeg,
       [](fake_file_system& fs) { fs.refuse_open("in/B.CHK", EACCES); },
       {" !!! B.CHK konnte nicht gelesen werden: Zugriff verweigert"},
       2,
       1,
       0,
       {"A.CHK.jpg", "C.CHK.pdf"}},
      {"read error in the head",
       0,
       jpeg,
       [](fake_file_system& fs) { fs.fail_read_at("in/B.CHK", 10, EIO); },
       {" !!! B.CHK konnte nicht gelesen werden: Lesefehler"},
       2,
       1,
       0,
       {"A.CHK.jpg", "C.CHK.pdf"}},
      // The scan's blocks start 179 bytes apart for this list; 600 lies in
      // block 3, far before the pattern.
      {"read error in block 3 of a scan",
       0,
       office,
       [](fake_file_system& fs) { fs.fail_read_at("in/B.CHK", 600, EIO); },
       {" !!! B.CHK konnte nicht gelesen werden: Lesefehler"},
       2,
       1,
       0,
       {"A.CHK.jpg", "C.CHK.pdf"}},
      {"copy fails half-way onto an existing target",
       0,
       jpeg,
       [](fake_file_system& fs) {
         fs.add_file("out/B.CHK.jpg", testing::to_bytes("older file"));
         fs.fail_copy("in/B.CHK", EIO);
       },
       {" --> B.CHK als .jpg identifiziert", " !!! Kopieren fehlgeschlagen: Lesefehler"},
       3,
       0,
       1,
       {"A.CHK.jpg", "B.CHK.jpg", "C.CHK.pdf"}},
      {"move across file systems fails after the copy",
       1,
       jpeg,
       [](fake_file_system& fs) {
         fs.add_folder("out", 1);
         fs.fail_move_after_copy("in/B.CHK", EIO);
       },
       {" --> B.CHK als .jpg identifiziert", " !!! Verschieben fehlgeschlagen: Lesefehler"},
       3,
       0,
       1,
       {"A.CHK.jpg", "C.CHK.pdf"}},
      {"full disk",
       0,
       jpeg,
       [](fake_file_system& fs) {
         fs.set_capacity("out",
                         static_cast<std::int64_t>(testing::jpeg_sample().size() + testing::pdf_sample().size()));
       },
       {" --> B.CHK als .jpg identifiziert", " !!! Kopieren fehlgeschlagen: Datenträger voll"},
       3,
       0,
       1,
       {"A.CHK.jpg", "C.CHK.pdf"}},
      {"full disk across file systems",
       1,
       jpeg,
       [](fake_file_system& fs) {
         fs.add_folder("out", 1);
         fs.set_capacity("out",
                         static_cast<std::int64_t>(testing::jpeg_sample().size() + testing::pdf_sample().size()));
       },
       {" --> B.CHK als .jpg identifiziert", " !!! Verschieben fehlgeschlagen: Datenträger voll"},
       3,
       0,
       1,
       {"A.CHK.jpg", "C.CHK.pdf"}},
  };
  for (const fault_case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_file_system fs;
    fs.add_folder("in");
    fs.add_folder("out");
    const std::map<std::string, bytes> sources = {{"A.CHK", jpeg}, {"B.CHK", c.b}, {"C.CHK", testing::pdf_sample()}};
    for (const auto& [name, content] : sources) fs.add_file("in/" + name, content);
    c.fault(fs);
    const std::optional<bytes> target_before = fs.content("out/B.CHK.jpg");

    recording_view view;
    view.input = "in";
    view.output = "out";
    view.choice = c.choice;
    recovery run(view, fs);
    run.set_scan_chunk_size(256);
    run.run();  // in the C locale: a point before the decimals

    EXPECT_EQ(view.log, expected_log(c));
    EXPECT_EQ(run.totals().identified, c.identified);
    EXPECT_EQ(run.totals().unreadable, c.unreadable);
    EXPECT_EQ(run.totals().not_moved, c.not_moved);
    EXPECT_EQ(view.caption, "Bearbeite Datei 3 von 3");
    EXPECT_EQ(fs.names_in("out"), c.out);

    // Every file's bytes are at its source or, whole, at its target; a
    // target that was there and not replaced is as it was.
    for (const auto& [name, content] : sources) {
      bool kept = fs.content("in/" + name) == content;
      for (const std::string& there : fs.names_in("out")) {
        if (there.rfind(name + ".", 0) == 0 && fs.content("out/" + there) == content) kept = true;
      }
      EXPECT_TRUE(kept) << name;
      if (c.choice == 0) {
        EXPECT_EQ(fs.content("in/" + name), content) << name;
      }
    }
    if (target_before && c.not_moved) {
      EXPECT_EQ(fs.content("out/B.CHK.jpg"), target_before);
    }
  }
}

}  // namespace
}  // namespace rekuper
