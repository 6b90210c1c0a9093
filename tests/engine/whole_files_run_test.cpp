// Runs with "Dateien prüfen und kürzen" over folders in memory: the verdict
// lines under the identified lines, the statistics, the outputs of cut and
// split chains, moves cut in place or copied and removed, failures that
// keep the source, a file of 5 GiB, and the report's columns.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "fake_file_system.hpp"
#include "recording_view.hpp"
#include "recovery.hpp"
#include "report_writers.hpp"
#include "sha256.hpp"
#include "validators.hpp"
#include "whole_samples.hpp"

namespace rekuper {
namespace {

using testing::entry_lines;
using testing::fake_file_system;
using testing::recording_view;
using bytes = std::vector<std::uint8_t>;
using lines = std::vector<std::string>;

constexpr std::size_t cluster = 4096;
constexpr std::uint8_t old_data = 0xA5;
const std::string separator = "--------------------------";

bytes sample(const std::string& name) { return testing::whole_sample(name); }
const bytes& jpeg() { return testing::sample_jpeg(); }
const bytes& png() { return testing::sample_png(); }
const bytes& gif() { return testing::sample_gif(); }

// Files one after another as a disk check saves a chain: each followed by
// zeros to the end of its sector and old data to the end of its cluster.
bytes chain(std::initializer_list<bytes> files) {
  bytes out;
  for (const bytes& file : files) {
    out.insert(out.end(), file.begin(), file.end());
    while (out.size() % 512 != 0) out.push_back(0);
    while (out.size() % cluster != 0) out.push_back(old_data);
  }
  return out;
}
bytes first(const bytes& file, std::size_t count) { return bytes(file.begin(), file.begin() + count); }
bytes padded(bytes file, std::size_t size, std::uint8_t fill = 0) {
  file.resize(size, fill);
  return file;
}

struct whole_files_run {
  fake_file_system fs;
  recording_view view;
  explicit whole_files_run(int choice = 0) {
    fs.add_folder("in");
    fs.add_folder("out");
    fs.set_volume("in", {volume_format::fat, cluster});
    view.input = "in";
    view.output = "out";
    view.choice = choice;
    view.chosen.verify = true;
  }
  lines run() {
    recovery engine(view, fs);
    engine.run();
    report = engine.report();
    return view.log;
  }
  run_report report;
};

// The statistics from "Statistik" to "Quote".
lines statistics(const lines& log) {
  const auto from = std::find(log.begin(), log.end(), "Statistik");
  auto to = from;
  while (to != log.end() && to->rfind("Quote", 0) != 0) ++to;
  return lines(from, to == log.end() ? to : to + 1);
}

TEST(WholeFilesRun, WithoutTheOptionNothingIsAskedBeyondWhatARunAlwaysAsked) {
  whole_files_run r;
  r.view.chosen.verify = false;
  r.fs.add_file("in/A.CHK", chain({jpeg()}));
  r.run();
  EXPECT_EQ(r.fs.volume_looks, 0);
  EXPECT_EQ(r.fs.size_looks, 0);
  EXPECT_EQ(r.fs.range_copies, 0);
  EXPECT_EQ(r.fs.content("out/A.CHK.jpg"), chain({jpeg()}));
  EXPECT_EQ(r.view.log[4], separator);
}

// The extended identification knows the folder's cluster size with the
// option: a text followed by old data in its last cluster is named and
// cut to its end; without the option it is not named, as before.
TEST(WholeFilesRun, ATextWithOldDataInItsLastClusterIsNamedWithTheOption) {
  const std::string text = "Notizen vom Stick: Fundsachen und Briefe und Tabellen.\n";
  bytes words;
  while (words.size() < 5000) words.insert(words.end(), text.begin(), text.end());
  const bytes content = chain({words});
  for (const bool verify : {false, true}) {
    SCOPED_TRACE(verify);
    whole_files_run r;
    r.view.chosen.verify = verify;
    r.view.chosen.extended = true;
    r.fs.add_file("in/A.CHK", content);
    r.fs.add_file("in/B.CHK", bytes(cluster * 3, old_data));  // a second size
    const lines log = r.run();
    if (verify) {
      EXPECT_EQ(r.fs.content("out/A.CHK.txt"), words);
      EXPECT_NE(std::find(log.begin(), log.end(),
                          "     vollständig, " + std::to_string(content.size() - words.size()) +
                              " Byte Clusterrest entfernt"),
                log.end());
    } else {
      EXPECT_FALSE(r.fs.exists("out/A.CHK.txt"));
    }
  }
}

TEST(WholeFilesRun, AVerdictUnderEachIdentifiedLineAndTheirCountsInTheStatistics) {
  whole_files_run r;
  bytes broken_png = png();
  broken_png[20] ^= 0xFF;  // inside IHDR: its CRC fails
  whole::memory_source broken(broken_png);
  const whole::file_end damage = whole::validator_for(".png")->validate(broken);
  ASSERT_EQ(damage.state, whole::end_state::damaged);
  bytes class_file = {0xCA, 0xFE, 0xBA, 0xBE};
  bytes with_tag = padded(jpeg(), 8192);
  with_tag[jpeg().size()] = 0x01;  // not slack: data right after the end

  r.fs.add_file("in/A.CHK", chain({jpeg()}));
  r.fs.add_file("in/B.CHK", chain({png(), gif()}));
  r.fs.add_file("in/C.CHK", first(jpeg(), 4096));
  r.fs.add_file("in/D.CHK", padded(class_file, 4096));
  r.fs.add_file("in/E.CHK", bytes(4096, 'x'));
  r.fs.add_file("in/F.CHK", with_tag);
  r.fs.add_file("in/G.CHK", chain({broken_png}));
  const lines log = r.run();
  EXPECT_EQ(entry_lines(log), (lines{
                                  " --> A.CHK als .jpg identifiziert",
                                  "     vollständig, 1164 Byte Clusterrest entfernt",
                                  " --> B.CHK als .png identifiziert",
                                  "     vollständig, 885 Byte Clusterrest entfernt",
                                  "     weitere Datei B.CHK.2.gif: vollständig, 4039 Byte Clusterrest entfernt",
                                  " --> C.CHK als .jpg identifiziert",
                                  "     unvollständig: das Ende fehlt",
                                  " --> D.CHK als .class identifiziert",
                                  " --> F.CHK als .jpg identifiziert",
                                  "     vollständig, danach 1164 Byte weitere Daten (behalten)",
                                  " --> G.CHK als .png identifiziert",
                                  "     beschädigt: " + damage.reason + " (bei Byte " + std::to_string(damage.at) + ")",
                              }));
  EXPECT_EQ(statistics(log),
            (lines{"Statistik", "CHK-Dateien: 7", "davon identifiziert: 6", "davon vollständig: 3",
                   "davon unvollständig oder beschädigt: 2", "davon nicht geprüft: 1", "Quote: 85.71 %"}));
  // The summary by type: the further file of B.CHK under its own.
  const auto quote = std::find(log.begin(), log.end(), "Quote: 85.71 %");
  ASSERT_NE(quote, log.end());
  EXPECT_EQ(lines(quote + 1, std::find(quote, log.end(), separator)),
            (lines{"  .jpg: 3", "  .png: 2", "  .class: 1", "  .gif: 1"}));
  EXPECT_EQ(r.fs.content("out/A.CHK.jpg"), jpeg());
  EXPECT_EQ(r.fs.content("out/B.CHK.png"), png());
  EXPECT_EQ(r.fs.content("out/B.CHK.2.gif"), gif());
  EXPECT_EQ(r.fs.content("out/C.CHK.jpg"), first(jpeg(), 4096));
  EXPECT_EQ(r.fs.content("out/F.CHK.jpg"), with_tag);
  EXPECT_EQ(r.fs.content("out/G.CHK.png"), chain({broken_png}));
  EXPECT_EQ(r.fs.names_in("out"),
            (lines{"A.CHK.jpg", "B.CHK.2.gif", "B.CHK.png", "C.CHK.jpg", "D.CHK.class", "F.CHK.jpg", "G.CHK.png"}));
  // Nothing uncertain or unchecked: the line of "nicht geprüft" stays away.
  whole_files_run only_complete;
  only_complete.fs.add_file("in/A.CHK", chain({jpeg()}));
  EXPECT_EQ(statistics(only_complete.run()),
            (lines{"Statistik", "CHK-Dateien: 1", "davon identifiziert: 1", "davon vollständig: 1",
                   "davon unvollständig oder beschädigt: 0", "Quote: 100.00 %"}));
}

TEST(WholeFilesRun, BytesOfNoKnownTypeBetweenFilesGoToTheRest) {
  whole_files_run r;
  bytes between = chain({jpeg()});
  const bytes unknown(cluster, 0x07);
  between.insert(between.end(), unknown.begin(), unknown.end());
  const bytes tail = chain({gif()});
  between.insert(between.end(), tail.begin(), tail.end());
  r.fs.add_file("in/A.CHK", between);
  r.fs.add_file("in/B.CHK", chain({jpeg()}));  // four files or not, the volume says 4 KiB
  EXPECT_EQ(entry_lines(r.run()), (lines{
                                      " --> A.CHK als .jpg identifiziert",
                                      "     vollständig, 1164 Byte Clusterrest entfernt",
                                      "     danach 4096 Byte ohne erkannten Typ: A.CHK.rest",
                                      "     weitere Datei A.CHK.2.gif: vollständig, 4039 Byte Clusterrest entfernt",
                                      " --> B.CHK als .jpg identifiziert",
                                      "     vollständig, 1164 Byte Clusterrest entfernt",
                                  }));
  EXPECT_EQ(r.fs.content("out/A.CHK.rest"), unknown);
  EXPECT_EQ(r.fs.content("out/A.CHK.2.gif"), gif());
}

// A further file is named as the identification names it, where its name
// is walked as the row that found it: a word document in a chain is no
// mere ZIP archive with the extended identification.
TEST(WholeFilesRun, AFurtherFileIsNamedByTheIdentification) {
  const bytes docx = sample("archive-pandoc.docx");
  for (const bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended" : "standard");
    whole_files_run r;
    r.view.chosen.extended = extended;
    r.fs.add_file("in/A.CHK", chain({jpeg(), docx}));
    const lines log = r.run();
    const std::string name = extended ? "A.CHK.2.docx" : "A.CHK.2.zip";
    ASSERT_EQ(entry_lines(log).size(), 3u);
    EXPECT_EQ(entry_lines(log)[2].substr(0, 20 + name.size()), "     weitere Datei " + name + ":");
    EXPECT_EQ(r.fs.content("out/" + name), docx);
    EXPECT_EQ(r.report.entries[1].extension, extended ? "docx" : "zip");
  }
}

TEST(WholeFilesRun, TheClusterSizeDecidesWhetherAnythingIsCut) {
  const struct {
    const char* name;
    folder_volume volume;
    std::string line;
  } cases[] = {
      {"FAT, 4 KiB", {volume_format::fat, cluster}, "     vollständig, 1164 Byte Clusterrest entfernt"},
      {"NTFS: files of exact sizes",
       {volume_format::ntfs, 0},
       "     vollständig, danach 1164 Byte weitere Daten (behalten)"},
      {"unknown, one file: nothing to infer from", {}, "     vollständig, danach 1164 Byte weitere Daten (behalten)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    whole_files_run r;
    r.fs.set_volume("in", c.volume);
    r.fs.add_file("in/A.CHK", chain({jpeg()}));
    EXPECT_EQ(entry_lines(r.run()), (lines{" --> A.CHK als .jpg identifiziert", c.line}));
    EXPECT_EQ(r.fs.size_of("out/A.CHK.jpg"), c.line.find("entfernt") != std::string::npos ? 7028 : 8192);
  }
}

TEST(WholeFilesRun, ADryRunSaysWhatWouldBeCutAndWritesNothing) {
  whole_files_run r;
  r.view.chosen.dry_run = true;
  r.fs.add_file("in/B.CHK", chain({png(), gif()}));
  EXPECT_EQ(entry_lines(r.run()),
            (lines{
                " --> B.CHK als .png identifiziert",
                "     vollständig, 885 Byte Clusterrest würden entfernt",
                "     weitere Datei B.CHK.2.gif: vollständig, 4039 Byte Clusterrest würden entfernt",
            }));
  EXPECT_EQ(r.fs.names_in("out"), lines{});
  ASSERT_EQ(r.report.entries.size(), 2u);
  EXPECT_EQ(r.report.entries[0].target, "B.CHK.png");
  EXPECT_EQ(r.report.entries[1].target, "B.CHK.2.gif");
}

TEST(WholeFilesRun, MovesCutInPlaceOrCopyEveryOutputAndThenRemoveTheSource) {
  const struct {
    const char* name;
    bytes content;
    std::function<void(fake_file_system&)> setup;
    int cuts, range_copies, removals, moves;
    lines outputs;
  } cases[] = {
      {"one file system, one link: renamed and cut", chain({jpeg()}), {}, 1, 0, 0, 1, {"A.CHK.jpg"}},
      {"a second link: copied and removed",
       chain({jpeg()}),
       [](fake_file_system& fs) { fs.add_link("in/A.CHK"); },
       0,
       1,
       1,
       0,
       {"A.CHK.jpg"}},
      {"another file system: copied and removed",
       chain({jpeg()}),
       [](fake_file_system& fs) {
         fs.add_folder("other", 1);
         fs.add_folder("other/out", 1);
       },
       0,
       1,
       1,
       0,
       {"A.CHK.jpg"}},
      {"a chain of two files: both copied, then the source removed",
       chain({png(), gif()}),
       {},
       0,
       2,
       1,
       0,
       {"A.CHK.2.gif", "A.CHK.png"}},
      {"nothing to cut: moved as always", padded(jpeg(), 7028), {}, 0, 0, 0, 1, {"A.CHK.jpg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    whole_files_run r(1);
    r.fs.add_file("in/A.CHK", c.content);
    r.fs.add_file("in/B.CHK", bytes(cluster * 2, 'x'));  // a second size, not identified
    if (c.setup) c.setup(r.fs);
    if (r.fs.exists("other/out")) r.view.output = "other/out";
    r.run();
    EXPECT_EQ(r.fs.cuts, c.cuts);
    EXPECT_EQ(r.fs.range_copies, c.range_copies);
    EXPECT_EQ(r.fs.removals, c.removals);
    EXPECT_EQ(r.fs.moves, c.moves);
    EXPECT_EQ(r.fs.names_in(r.view.output), c.outputs);
    EXPECT_EQ(r.fs.names_in("in"), lines{"B.CHK"});
    EXPECT_EQ(r.report.entries[0].action, entry_action::moved);
  }
}

// The outputs of one chain are all there or none: those written before
// one that fails are taken back.
TEST(WholeFilesRun, AFailedOutputOrRemovalKeepsTheSourceAndIsTold) {
  const struct {
    const char* name;
    int choice;
    bytes content;
    std::function<void(fake_file_system&)> fault;
    std::string line;
    lines outputs;
  } cases[] = {
      {"copy: the second output does not fit",
       0,
       chain({png(), gif()}),
       [](fake_file_system& fs) { fs.fail_range_copy("out/A.CHK.2.gif", ENOSPC); },
       " !!! Kopieren fehlgeschlagen: Datenträger voll",
       {}},
      {"copy: the third output fails",
       0,
       chain({png(), gif(), jpeg()}),
       [](fake_file_system& fs) { fs.fail_range_copy("out/A.CHK.3.jpg", error_write_failed); },
       " !!! Kopieren fehlgeschlagen: Schreibfehler",
       {}},
      {"move: the second output does not fit",
       1,
       chain({png(), gif()}),
       [](fake_file_system& fs) { fs.fail_range_copy("out/A.CHK.2.gif", ENOSPC); },
       " !!! Verschieben fehlgeschlagen: Datenträger voll",
       {}},
      {"move: the rename is refused, a file of that name is there",
       1,
       chain({jpeg()}),
       [](fake_file_system& fs) {
         fs.add_file("out/A.CHK.jpg", {'o', 'l', 'd'});
       },
       " !!! Verschieben fehlgeschlagen: Zieldatei existiert bereits",
       {"A.CHK.jpg"}},
      {"move: the cut fails and the file gets its name back",
       1,
       chain({jpeg()}),
       [](fake_file_system& fs) { fs.fail_cut("in/A.CHK", error_write_failed); },
       " !!! Verschieben fehlgeschlagen: Schreibfehler",
       {}},
      {"move: the source changed after its outputs were copied",
       1,
       chain({png(), gif()}),
       [](fake_file_system& fs) { fs.fail_removal("in/A.CHK"); },
       " !!! Verschieben fehlgeschlagen: Quelldatei wurde während des Verschiebens verändert",
       {"A.CHK.2.gif", "A.CHK.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    whole_files_run r(c.choice);
    r.fs.add_file("in/A.CHK", c.content);
    c.fault(r.fs);
    const lines log = r.run();
    const lines entries = entry_lines(log);
    EXPECT_EQ(entries.back(), c.line);  // after the verdict lines
    EXPECT_EQ(std::count(log.begin(), log.end(), "davon nicht übertragen: 1"), 1);
    EXPECT_EQ(r.fs.content("in/A.CHK"), c.content);
    EXPECT_EQ(r.fs.names_in("out"), c.outputs);
    EXPECT_EQ(r.report.entries[0].action, entry_action::failed);
    for (const report_entry& record : r.report.entries)
      if (c.outputs.empty()) EXPECT_TRUE(record.target.empty()) << record.filename << " part " << record.part.value_or(1);
  }
}

TEST(WholeFilesRun, AKillBetweenTheMoveAndTheCutLeavesTheWholeFile) {
  whole_files_run r(1);
  r.fs.add_file("in/A.CHK", chain({jpeg()}));
  r.fs.between_move_and_cut = [] { throw std::runtime_error("killed"); };
  EXPECT_THROW(r.run(), std::runtime_error);
  EXPECT_FALSE(r.fs.exists("in/A.CHK"));
  EXPECT_EQ(r.fs.content("out/A.CHK.jpg"), chain({jpeg()}));
}

TEST(WholeFilesRun, AReadErrorWhileJudgingIsAnUnreadableFile) {
  whole_files_run r;
  r.fs.add_file("in/A.CHK", chain({jpeg()}));
  r.fs.fail_read_at("in/A.CHK", 5000);
  const lines log = r.run();
  EXPECT_EQ(entry_lines(log), lines{" !!! A.CHK konnte nicht gelesen werden: Lesefehler"});
  EXPECT_EQ(std::count(log.begin(), log.end(), "davon nicht lesbar: 1"), 1);
  EXPECT_EQ(r.fs.names_in("out"), lines{});
}

// An MP4 grown to 5 GiB: its media data box given a 64-bit size that
// reaches beyond 4 GiB, its bytes made as they are read.
TEST(WholeFilesRun, AFileOfFiveGibibytesIsCutAtItsEnd) {
  const bytes mp4 = sample("media-moov-last.mp4");
  // ftyp, free, mdat, moov: mdat's header becomes a 64-bit one.
  const std::size_t mdat = 36;
  ASSERT_EQ(std::memcmp(mp4.data() + mdat + 4, "mdat", 4), 0);
  const std::uint32_t old_size =
      std::uint32_t{mp4[mdat]} << 24 | mp4[mdat + 1] << 16 | mp4[mdat + 2] << 8 | mp4[mdat + 3];
  const std::int64_t clusters = 32 << 20;
  const std::int64_t chain_size = std::int64_t{5} << 30;
  const std::int64_t moov_size = static_cast<std::int64_t>(mp4.size() - mdat - old_size);
  const std::int64_t grown = chain_size - 4000 - static_cast<std::int64_t>(mdat) - moov_size;
  bytes head(mp4.begin(), mp4.begin() + static_cast<std::ptrdiff_t>(mdat));
  const std::uint8_t large[16] = {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 0};
  head.insert(head.end(), large, large + 16);
  for (int i = 0; i < 8; ++i) head[mdat + 15 - i] = static_cast<std::uint8_t>(grown >> (8 * i));
  const bytes moov(mp4.begin() + static_cast<std::ptrdiff_t>(mdat + old_size), mp4.end());
  const std::int64_t moov_at = static_cast<std::int64_t>(mdat) + grown;
  const std::int64_t end = moov_at + static_cast<std::int64_t>(moov.size());
  ASSERT_EQ(end, chain_size - 4000);
  const auto fill = [=](std::int64_t at) -> std::uint8_t {
    if (at < static_cast<std::int64_t>(head.size())) return head[static_cast<std::size_t>(at)];
    if (at >= moov_at && at < end) return moov[static_cast<std::size_t>(at - moov_at)];
    return at < end ? 0x5A : 0;
  };
  whole_files_run r(0);
  r.fs.set_volume("in", {volume_format::fat, static_cast<std::uint64_t>(clusters)});
  r.fs.add_generated_file("in/A.CHK", chain_size, fill);
  r.view.chosen.extended = true;  // .mp4 is named by the extended identification
  EXPECT_EQ(entry_lines(r.run()),
            (lines{" --> A.CHK als .mp4 identifiziert", "     vollständig, 4000 Byte Clusterrest entfernt"}));
  EXPECT_EQ(r.fs.size_of("out/A.CHK.mp4"), end);
  EXPECT_EQ(r.fs.byte_at("out/A.CHK.mp4", end - 1), moov.back());
  EXPECT_EQ(r.report.entries[0].logical_size, end);
}

// 40 MiB of entropy-coded data before the JPEG's EOI: the walk reads them
// all, and the window is kept alive meanwhile.
TEST(WholeFilesRun, TheWindowStaysAliveThroughTheWalkOfALargeFile) {
  bytes large = jpeg();
  ASSERT_EQ(large[large.size() - 2], 0xFF);
  ASSERT_EQ(large[large.size() - 1], 0xD9);
  large.insert(large.end() - 2, std::size_t{40} << 20, 0x00);
  whole_files_run small, big;
  small.fs.add_file("in/A.CHK", chain({jpeg()}));
  big.fs.add_file("in/A.CHK", chain({large}));
  small.run();
  EXPECT_EQ(entry_lines(big.run())[1],
            "     vollständig, " + std::to_string(chain({large}).size() - large.size()) + " Byte Clusterrest entfernt");
  EXPECT_GE(big.view.messages_processed, small.view.messages_processed + 2);
}

TEST(WholeFilesRun, TheReportHasARowForEveryOutputWithItsOwnChecksum) {
  whole_files_run r;
  r.view.chosen.hash = true;
  r.fs.add_file("in/B.CHK", chain({png(), gif()}));
  r.run();
  const auto sha = [](const bytes& content) {
    sha256 hash;
    hash.update(content);
    return sha256::hex(hash.finish());
  };
  const std::string csv = report_csv(r.report);
  const std::string header =
      "filename,filesize,modified,ext,basis,action,target,error,sha256,state,logical_size,slack_bytes,detail,"
      "cluster_size,further_files,part,split_from,filename_bytes,target_bytes,run_state\r\n";
  ASSERT_EQ(csv.substr(0, header.size()), header);
  ASSERT_EQ(r.report.entries.size(), 2u);
  const report_entry& source = r.report.entries[0];
  EXPECT_EQ(source.sha256, sha(png()));
  EXPECT_EQ(source.state, "trimmed");
  EXPECT_EQ(source.logical_size, 56459);
  EXPECT_EQ(source.slack_bytes, 885);
  EXPECT_EQ(source.cluster_size, 4096);
  EXPECT_EQ(source.further_files, 1);
  EXPECT_EQ(source.part, std::nullopt);
  const report_entry& further = r.report.entries[1];
  EXPECT_EQ(further.filename, "B.CHK");
  EXPECT_EQ(further.extension, "gif");
  EXPECT_EQ(further.part, 2);
  EXPECT_EQ(further.split_from, "B.CHK");
  EXPECT_EQ(further.target, "B.CHK.2.gif");
  EXPECT_EQ(further.sha256, sha(gif()));
  EXPECT_EQ(further.action, entry_action::copied);
  EXPECT_NE(csv.find("\r\nB.CHK,4153,"), std::string::npos);
  EXPECT_NE(csv.find(",trimmed,4153,4039,,4096,,2,B.CHK,,,complete\r\n"), std::string::npos);
}

}  // namespace
}  // namespace rekuper
