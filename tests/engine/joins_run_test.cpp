// Runs with "Teilstücke zusammensetzen" over folders in memory: a PNG
// whose chain broke into a head and two pieces given back byte for byte,
// contested pieces, moves that remove the sources only where the join
// allows it, a dry run, an interruption before the transfers, a source
// changed after its examination, and runs where nothing joins, which stay
// as they are without the option.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_file_system.hpp"
#include "log_paths.hpp"
#include "recording_view.hpp"
#include "recovery.hpp"
#include "report_writers.hpp"
#include "sha256.hpp"
#include "whole_samples.hpp"

namespace rekuper {
namespace {

using testing::entry_lines;
using testing::fake_file_system;
using testing::recording_view;
using bytes = std::vector<std::uint8_t>;
using lines = std::vector<std::string>;

constexpr std::size_t cluster = 4096;

const bytes& png() { return testing::sample_png(); }  // 14 clusters
const bytes& jpeg() { return testing::sample_jpeg(); }

// Clusters [from, to) of file; the last cluster of the file filled with
// zeros to its end, as a driver leaves it.
bytes clusters(const bytes& file, std::size_t from, std::size_t to) {
  bytes out(file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), from * cluster)),
            file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), to * cluster)));
  out.resize((out.size() + cluster - 1) / cluster * cluster, 0);
  return out;
}
bytes joined(std::initializer_list<bytes> parts) {
  bytes out;
  for (const bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
// The slack after the PNG in its last cluster.
std::string png_slack() { return std::to_string((cluster - png().size() % cluster) % cluster); }

struct joins_run {
  fake_file_system fs;
  recording_view view;
  run_report report;
  explicit joins_run(int choice = 0) {
    fs.add_folder("in");
    fs.add_folder("out");
    fs.set_volume("in", {volume_format::fat, cluster});
    view.input = "in";
    view.output = "out";
    view.choice = choice;
    view.chosen.verify = true;
    view.chosen.join = true;
  }
  // The PNG cut into a head and two pieces, between a complete JPEG and a
  // cluster of another file's middle.
  void add_cut_png() {
    fs.add_file("in/FILE0001.CHK", clusters(jpeg(), 0, 2));
    fs.add_file("in/FILE0003.CHK", clusters(png(), 0, 5));
    fs.add_file("in/FILE0010.CHK", clusters(jpeg(), 1, 2));
    fs.add_file("in/FILE0017.CHK", clusters(png(), 5, 9));
    fs.add_file("in/FILE0018.CHK", clusters(png(), 9, 14));
  }
  lines run() {
    recovery engine(view, fs);
    engine.run();
    report = engine.report();
    return view.log;
  }
  const report_entry& entry(const std::string& name) const {
    for (const report_entry& e : report.entries)
      if (e.filename == name) return e;
    throw std::runtime_error("no report entry " + name);
  }
};

std::string line_starting(const lines& log, const std::string& start) {
  for (const std::string& line : log)
    if (line.rfind(start, 0) == 0) return line;
  return {};
}

TEST(JoinsRun, APngCutIntoAHeadAndTwoPiecesComesBackByteForByte) {
  joins_run r;
  r.view.chosen.extended = true;
  r.view.chosen.hash = true;
  r.add_cut_png();
  const lines log = r.run();
  const lines expected = {
      " --> FILE0001.CHK als .jpg identifiziert",
      line_starting(log, "     vollständig"),
      " --> FILE0003.CHK als .png identifiziert",
      "     zusammengesetzt aus FILE0003.CHK + FILE0017.CHK + FILE0018.CHK: vollständig, " + png_slack() +
          " Byte Clusterrest entfernt",
      " ??? FILE0010.CHK nicht erkannt",
      "     Teil von FILE0003.CHK",
      "     Teil von FILE0003.CHK",
  };
  EXPECT_EQ(entry_lines(log), expected);
  EXPECT_EQ(r.fs.content("out/FILE0003.CHK.png"), png());
  EXPECT_EQ(r.fs.names_in("out"), (lines{"FILE0001.CHK.jpg", "FILE0003.CHK.png"}));
  EXPECT_EQ(r.view.status_text, "Setze Teilstücke zusammen...");
  EXPECT_EQ(r.view.caption, "Bearbeite Datei 5 von 5");
  // The pieces count as identified and complete, as part of their file.
  EXPECT_NE(std::find(log.begin(), log.end(), "davon identifiziert: 4"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "davon vollständig: 4"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "davon unvollständig oder beschädigt: 0"), log.end());
  // Copies: every source stays.
  EXPECT_TRUE(r.fs.exists("in/FILE0003.CHK") && r.fs.exists("in/FILE0017.CHK") && r.fs.exists("in/FILE0018.CHK"));

  const report_entry& head = r.entry("FILE0003.CHK");
  EXPECT_EQ(head.action, entry_action::copied);
  EXPECT_EQ(head.target, "FILE0003.CHK.png");
  EXPECT_EQ(head.state, "trimmed");
  EXPECT_EQ(head.logical_size, static_cast<std::int64_t>(png().size()));
  EXPECT_EQ(head.parts, (lines{"FILE0003.CHK", "FILE0017.CHK", "FILE0018.CHK"}));
  EXPECT_EQ(head.sha256, sha256::hex_of(png()));  // of the joined file
  for (const char* piece : {"FILE0017.CHK", "FILE0018.CHK"}) {
    EXPECT_EQ(r.entry(piece).action, entry_action::joined) << piece;
    EXPECT_EQ(r.entry(piece).joined_into, "FILE0003.CHK") << piece;
  }
  EXPECT_EQ(r.entry("FILE0010.CHK").action, entry_action::not_identified);
  const std::string json = report_json(r.report);
  EXPECT_NE(json.find("\"parts\": [\"FILE0003.CHK\", \"FILE0017.CHK\", \"FILE0018.CHK\"]"), std::string::npos);
  EXPECT_NE(json.find("\"action\": \"joined\""), std::string::npos);
  EXPECT_NE(json.find("\"joined_into\": \"FILE0003.CHK\""), std::string::npos);
  EXPECT_NE(json.find("\"join\": true"), std::string::npos);
  const std::string csv = report_csv(r.report);
  EXPECT_NE(csv.find(",parts,joined_into,"), std::string::npos);
  EXPECT_NE(csv.find("FILE0003.CHK + FILE0017.CHK + FILE0018.CHK"), std::string::npos);
}

// Two pieces that both continue the head: nothing is joined, the head goes
// as a file cut off, the pieces stay as they were.
TEST(JoinsRun, ContestedPiecesJoinNothing) {
  joins_run r;
  r.fs.add_file("in/FILE0003.CHK", clusters(png(), 0, 5));
  r.fs.add_file("in/FILE0017.CHK", clusters(png(), 5, 14));
  r.fs.add_file("in/FILE0022.CHK", clusters(png(), 5, 14));
  const lines log = r.run();
  EXPECT_EQ(entry_lines(log),
            (lines{" --> FILE0003.CHK als .png identifiziert",
                   "     unvollständig: mehrere mögliche Fortsetzungen (FILE0017.CHK, FILE0022.CHK)"}));
  EXPECT_EQ(r.fs.content("out/FILE0003.CHK.png"), clusters(png(), 0, 5));
  EXPECT_EQ(r.fs.names_in("out"), lines{"FILE0003.CHK.png"});
  EXPECT_EQ(r.fs.joined_copies, 0);
  EXPECT_TRUE(r.entry("FILE0003.CHK").parts.empty());
  EXPECT_EQ(r.entry("FILE0017.CHK").action, entry_action::not_identified);
  EXPECT_NE(std::find(log.begin(), log.end(), "davon unvollständig oder beschädigt: 1"), log.end());
}

TEST(JoinsRun, AHeadThatNoPiecePassesForHasNoSureContinuation) {
  joins_run r;
  r.fs.add_file("in/FILE0003.CHK", clusters(png(), 0, 5));
  r.fs.add_file("in/FILE0017.CHK", clusters(png(), 6, 14));  // a cluster is missing
  const lines log = r.run();
  EXPECT_EQ(entry_lines(log),
            (lines{" --> FILE0003.CHK als .png identifiziert", "     unvollständig: keine sichere Fortsetzung"}));
  EXPECT_EQ(r.fs.content("out/FILE0003.CHK.png"), clusters(png(), 0, 5));
}

// Where nothing joins, a run with the option tells, writes and reports
// every entry as a run with "Dateien prüfen und kürzen" alone; without the
// option a head stays cut off.
TEST(JoinsRun, WhereNothingJoinsTheRunIsTheRunWithoutTheOption) {
  const auto folder = [](joins_run& r) {
    r.view.chosen.extended = true;
    r.fs.add_file("in/FILE0001.CHK", clusters(jpeg(), 0, 2));
    r.fs.add_file("in/FILE0002.CHK", clusters(testing::sample_gif(), 0, 1));  // cut off, no proof for its kind
    r.fs.add_file("in/FILE0003.CHK", clusters(testing::sample_gif(), 1, 2));
    r.fs.add_file("in/FILE0004.CHK", bytes(cluster, 0));
    r.fs.add_file("in/FILE0005.CHK", clusters(png(), 0, 14));
    r.fs.refuse_open("in/FILE0006.CHK");
    r.fs.add_file("in/FILE0006.CHK", clusters(jpeg(), 0, 2));
    // A lost folder, whose files go between the entries.
    r.view.chosen.recursive = true;
    r.fs.add_folder("in/DIR0000.CHK");
    r.fs.add_file("in/DIR0000.CHK/IMG_0001.JPG", jpeg());
    r.fs.add_file("in/FILE0007.CHK", clusters(jpeg(), 0, 2));
  };
  joins_run with, without;
  without.view.chosen.join = false;
  folder(with);
  folder(without);
  const lines log = with.run();
  EXPECT_EQ(log, without.run());
  EXPECT_EQ(with.fs.names_in("out"), without.fs.names_in("out"));
  EXPECT_EQ(with.report.entries.size(), without.report.entries.size());
  for (std::size_t i = 0; i < with.report.entries.size() && i < without.report.entries.size(); ++i) {
    EXPECT_EQ(with.report.entries[i].action, without.report.entries[i].action) << i;
    EXPECT_EQ(with.report.entries[i].state, without.report.entries[i].state) << i;
  }
  EXPECT_NE(std::find(log.begin(), log.end(), "     unvollständig: das Ende fehlt"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), testing::shown(" --> DIR0000.CHK/IMG_0001.JPG übernommen")), log.end());
  EXPECT_EQ(with.fs.content("out/DIR0000.CHK/IMG_0001.JPG"), jpeg());

  joins_run cut;
  cut.view.chosen.join = false;
  cut.add_cut_png();
  const lines plain = cut.run();
  EXPECT_EQ(line_starting(plain, "     zusammengesetzt"), "");
  EXPECT_EQ(line_starting(plain, "     Teil von"), "");
  EXPECT_EQ(cut.fs.content("out/FILE0003.CHK.png"), clusters(png(), 0, 5));
  EXPECT_EQ(cut.fs.joined_copies, 0);
}

TEST(JoinsRun, AMoveRemovesHeadAndPiecesOfAProvenJoinOnly) {
  joins_run r(1);
  r.add_cut_png();
  const lines log = r.run();
  EXPECT_EQ(line_starting(log, "     zusammengesetzt"),
            "     zusammengesetzt aus FILE0003.CHK + FILE0017.CHK + FILE0018.CHK: vollständig, " + png_slack() +
                " Byte Clusterrest entfernt");
  EXPECT_EQ(r.fs.content("out/FILE0003.CHK.png"), png());
  EXPECT_EQ(r.fs.names_in("in"), lines{"FILE0010.CHK"});
  EXPECT_EQ(r.entry("FILE0003.CHK").action, entry_action::moved);

  // A piece that holds more than the rest of the file (a further file after
  // its end) does not lie wholly in the joined file: a copy, the sources stay.
  joins_run more(1);
  more.fs.add_file("in/FILE0003.CHK", clusters(png(), 0, 5));
  more.fs.add_file("in/FILE0017.CHK", joined({clusters(png(), 5, 14), clusters(jpeg(), 0, 2)}));
  const lines kept = more.run();
  EXPECT_EQ(line_starting(kept, "     zusammengesetzt"),
            "     zusammengesetzt aus FILE0003.CHK + FILE0017.CHK: vollständig, " + png_slack() +
                " Byte Clusterrest entfernt (Quellen bleiben liegen)");
  EXPECT_EQ(more.fs.content("out/FILE0003.CHK.png"), png());
  EXPECT_EQ(more.fs.names_in("in"), (lines{"FILE0003.CHK", "FILE0017.CHK"}));
  EXPECT_EQ(more.fs.removals, 0);
  EXPECT_EQ(more.entry("FILE0003.CHK").action, entry_action::copied);

  // A join whose file cannot be written removes nothing.
  joins_run failed(1);
  failed.add_cut_png();
  failed.fs.fail_range_copy("out/FILE0003.CHK.png", ENOSPC);
  const lines told = failed.run();
  EXPECT_NE(std::find(told.begin(), told.end(), " !!! Verschieben fehlgeschlagen: Datenträger voll"), told.end());
  EXPECT_EQ(failed.fs.names_in("in"), (lines{"FILE0003.CHK", "FILE0010.CHK", "FILE0017.CHK", "FILE0018.CHK"}));
  EXPECT_EQ(failed.fs.removals, 0);
  EXPECT_EQ(failed.entry("FILE0003.CHK").action, entry_action::failed);
}

TEST(JoinsRun, AMoveCopiesTheJoinsOfDecodedFramesAndFramesAndKeepsTheirSources) {
  // Proven by a strict decode and by frame counts, not by a checksum: the
  // joined file is a copy even in a move.
  struct decoded_join {
    const char* sample;
    const char* extension;
    std::size_t seam;  // the cluster where the piece begins
  };
  for (const decoded_join& c : {decoded_join{"join-restart.jpg", ".jpg", 4}, decoded_join{"join-tagged-vbr.mp3", ".mp3", 2}}) {
    SCOPED_TRACE(c.sample);
    const bytes file = testing::whole_sample(c.sample);
    const std::size_t end = (file.size() + cluster - 1) / cluster;
    joins_run r(1);
    r.fs.add_file("in/FILE0003.CHK", clusters(file, 0, c.seam));
    r.fs.add_file("in/FILE0017.CHK", clusters(file, c.seam, end));
    const lines log = r.run();
    EXPECT_EQ(line_starting(log, "     zusammengesetzt"),
              "     zusammengesetzt aus FILE0003.CHK + FILE0017.CHK: vollständig, " +
                  std::to_string(end * cluster - file.size()) + " Byte Clusterrest entfernt (Quellen bleiben liegen)");
    EXPECT_EQ(r.fs.content("out/FILE0003.CHK" + std::string(c.extension)), file);
    EXPECT_EQ(r.fs.names_in("in"), (lines{"FILE0003.CHK", "FILE0017.CHK"}));
    EXPECT_EQ(r.fs.removals, 0);
  }
}

TEST(JoinsRun, ADryRunTellsTheJoinAndWritesNothing) {
  joins_run r(1);
  r.view.chosen.dry_run = true;
  r.add_cut_png();
  const lines log = r.run();
  EXPECT_NE(line_starting(log, "     zusammengesetzt aus FILE0003.CHK + FILE0017.CHK + FILE0018.CHK: vollständig, " +
                                   png_slack() + " Byte Clusterrest würden entfernt"),
            "");
  EXPECT_TRUE(r.fs.names_in("out").empty());
  EXPECT_EQ(r.fs.names_in("in").size(), 5u);
  EXPECT_EQ(r.fs.joined_copies, 0);
  EXPECT_EQ(r.entry("FILE0003.CHK").target, "FILE0003.CHK.png");
}

// Stopped once every entry is examined, while the pieces are read for the
// join: the entries examined are counted and told as examined, nothing is
// joined or transferred.
TEST(JoinsRun, AnInterruptionBeforeTheTransfersCountsTheEntriesExaminedAndTransfersNothing) {
  joins_run r;
  r.add_cut_png();
  std::atomic<bool> stop{false};
  r.fs.set_abandon_flag(&stop);
  int opens = 0;
  r.fs.on_open = [&](const std::string&) {
    if (++opens > 5) stop = true;  // the first open of the join
  };
  const lines log = r.run();
  EXPECT_TRUE(r.fs.names_in("out").empty());
  EXPECT_EQ(line_starting(log, "     zusammengesetzt"), "");
  EXPECT_EQ(line_starting(log, "     Teil von"), "");
  EXPECT_NE(std::find(log.begin(), log.end(), " --> FILE0003.CHK als .png identifiziert"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), " !!! Abgebrochen"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "CHK-Dateien: 5"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "Ende :)"), log.end());
  EXPECT_EQ(r.report.state, run_state::interrupted);
  EXPECT_EQ(r.report.entries.size(), 5u);
  EXPECT_EQ(r.entry("FILE0003.CHK").action, entry_action::identified);

  // Stopped during the examination: only the entries examined count.
  joins_run early;
  early.add_cut_png();
  early.fs.set_abandon_flag(&stop);
  stop = false;
  early.view.on_process_messages = [&] {
    if (early.view.caption == "Bearbeite Datei 2 von 5") stop = true;
  };
  const lines two = early.run();
  EXPECT_NE(std::find(two.begin(), two.end(), "CHK-Dateien: 2"), two.end());
  EXPECT_TRUE(early.fs.names_in("out").empty());
}

// A source is taken only while it is the file examined: one written anew
// after its examination fails its transfer, and a join it is part of
// writes nothing.
TEST(JoinsRun, ASourceChangedAfterItsExaminationIsNotTransferred) {
  joins_run r;
  r.add_cut_png();
  int opens = 0;
  r.fs.on_open = [&](const std::string&) {
    if (++opens == 6) {  // the join has begun: the examination is over
      r.fs.add_file("in/FILE0001.CHK", clusters(jpeg(), 0, 2));
    }
  };
  const lines log = r.run();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      " !!! Kopieren fehlgeschlagen: Quelldatei wurde während des Kopierens verändert"),
            log.end());
  EXPECT_FALSE(r.fs.exists("out/FILE0001.CHK.jpg"));
  EXPECT_EQ(r.fs.content("out/FILE0003.CHK.png"), png());

  joins_run piece;
  piece.add_cut_png();
  opens = 0;
  piece.fs.on_open = [&](const std::string& path) {
    ++opens;
    // Changed after the join was proven, before its transfer.
    if (path.find("FILE0003.CHK") != std::string::npos && opens > 8)
      piece.fs.add_file("in/FILE0018.CHK", clusters(png(), 9, 14));
  };
  const lines told = piece.run();
  EXPECT_NE(line_starting(told, "     zusammengesetzt aus FILE0003.CHK"), "");
  EXPECT_NE(std::find(told.begin(), told.end(),
                      " !!! Kopieren fehlgeschlagen: Quelldatei wurde während des Kopierens verändert"),
            told.end());
  EXPECT_FALSE(piece.fs.exists("out/FILE0003.CHK.png"));
}

}  // namespace
}  // namespace rekuper
