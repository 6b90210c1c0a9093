#include "run_option_table.hpp"

namespace rekuper {

namespace {

constexpr std::string_view join_implies[] = {"verify"};

// The lines of --help are at most 60 characters: they start in column 19.
constexpr option_row rows[] = {
    {.name = "move",
     .flag = "--move",
     .use = flag_use::move,
     .german = {.text = "erkannte Dateien verschieben statt kopieren"},
     .english = {.text = "move the identified files instead of copying them"}},
    {.name = "extended",
     .flag = "--extended",
     .field = &run_options::extended,
     .menu_text = "Erweiterte Erkennung",
     .german = {.text = "erweiterte Erkennung: erkennt zusätzlich heutige Formate\n"
                        "(etwa docx, xlsx, epub, mp4, mkv, flac, webp, Textdateien),\n"
                        "liest dazu bis zu 64 KiB je Datei und nennt im Protokoll\n"
                        "jede nicht erkannte Datei (\" ??? NAME nicht erkannt\")"},
     .english = {.text = "extended identification: also identifies today's formats\n"
                         "(such as docx, xlsx, epub, mp4, mkv, flac, webp, text\n"
                         "files), reads up to 64 KiB of each file for it and names\n"
                         "every file not identified in the log\n"
                         "(\" ??? NAME nicht erkannt\")"},
     .report_key = "extended"},
    {.name = "verify",
     .flag = "--verify",
     .field = &run_options::verify,
     .menu_text = "Dateien prüfen und kürzen",
     .german = {.text = "Dateien prüfen und kürzen: jede erkannte Datei an ihrem\n"
                        "Aufbau entlang bis zu ihrem wahren Ende prüfen, sagen, ob\n"
                        "sie vollständig ist, den Rest des letzten Clusters\n"
                        "abschneiden, wo er sicher keiner Datei gehört, und weitere\n"
                        "Dateien einer Kette als NAME.CHK.2.ext ... ausgeben"},
     .english = {.text = "check and trim files: walk every identified file along its\n"
                         "structure to its real end, tell whether it is complete, cut\n"
                         "off the rest of its last cluster where it surely belongs to\n"
                         "no file, and give back further files of a chain as\n"
                         "NAME.CHK.2.ext ..."},
     .report_key = "verify",
     .reported_only_when_set = true},
    {.name = "join",
     .flag = "--join",
     .field = &run_options::join,
     .menu_text = "Teilstücke zusammensetzen",
     .implies = join_implies,
     .german = {.text = "Teilstücke zusammensetzen (mit --verify): eine Datei, der\n"
                        "das Ende fehlt, mit den namenlosen Ketten zusammensetzen,\n"
                        "die ihr Aufbau sicher als ihre Fortsetzung beweist\n"
                        "(Prüfsummen, Offsets), und als NAME.CHK.ext ausgeben"},
     .english = {.text = "join pieces (with --verify): put a file whose end is\n"
                         "missing together with the nameless chains that its\n"
                         "structure surely proves to be its continuation\n"
                         "(checksums, offsets), and give it back as NAME.CHK.ext"},
     .report_key = "join",
     .reported_only_when_set = true},
    {.name = "fsck_rec",
     .flag = "--fsck-rec",
     .field = &run_options::fsck_rec,
     .menu_text = "Auch .REC-Dateien (fsck.fat)",
     .german = {.text = "auch die Dateien FSCK0000.REC, ... bearbeiten, die\n"
                        "fsck.fat (Linux) speichert, nicht nur die FILE0000.CHK, ...\n"
                        "von chkdsk (Windows) und fsck.exfat"},
     .english = {.text = "also take the files FSCK0000.REC, ... that fsck.fat (Linux)\n"
                         "saves, not only the FILE0000.CHK, ... of chkdsk (Windows)\n"
                         "and fsck.exfat"},
     .report_key = "fsck_rec",
     .reported_only_when_set = true},
    {.name = "recursive",
     .flag = "--recursive",
     .field = &run_options::recursive,
     .menu_text = "Unterordner einbeziehen",
     .german = {.text = "auch alle Unterordner von EINGABE durchsuchen; jede Datei\n"
                        "kommt in den gleichen Unterordner von AUSGABE; die Dateien\n"
                        "verlorener Ordner (DIR0000.CHK) behalten ihre Namen"},
     .english = {.text = "search all folders below INPUT too; each file goes into the\n"
                         "same folder below OUTPUT; the files of lost folders\n"
                         "(DIR0000.CHK) keep their names"},
     .report_key = "recursive"},
    {.name = "by_type",
     .flag = "--by-type",
     .field = &run_options::by_type,
     .menu_text = "Nach Dateityp einsortieren",
     .german = {.text = "nach Dateityp in Unterordner einsortieren (AUSGABE/jpg/...)"},
     .english = {.text = "sort into folders by file type (OUTPUT/jpg/...)"},
     .report_key = "by_type"},
    {.name = "dry_run",
     .flag = "--dry-run",
     .field = &run_options::dry_run,
     .menu_text = "Nur erkennen (Probelauf)",
     .german = {.text = "Probelauf: nur erkennen und protokollieren, nichts kopieren\n"
                        "oder verschieben"},
     .english = {.text = "dry run: only identify and log, copy or move nothing"},
     .report_key = "dry_run"},
    {.name = "report",
     .flag = "--report",
     .use = flag_use::report,
     .argument_missing = "einen Dateinamen",
     .german = {.argument = "DATEI",
                .text = "einen Bericht über jede Datei schreiben, als CSV oder JSON\n"
                        "je nach Endung (.csv, .json); mit - als JSON auf die\n"
                        "Standardausgabe, das Protokoll dann auf die\n"
                        "Standardfehlerausgabe"},
     .english = {.argument = "FILE",
                 .text = "write a report on every file, as CSV or JSON by its ending\n"
                         "(.csv, .json); with - as JSON to standard output, the log\n"
                         "then to standard error"}},
    {.name = "hash",
     .flag = "--hash",
     .field = &run_options::hash,
     .menu_text = "Prüfsummen im Bericht (SHA-256)",
     .needs = "report",
     .german = {.text = "im Bericht die SHA-256-Prüfsumme jeder erkannten Datei\n"
                        "angeben"},
     .english = {.text = "give the SHA-256 checksum of every identified file in the\n"
                         "report"},
     .report_key = "hash"},
    {.name = "quiet",
     .flag = "--quiet",
     .use = flag_use::quiet,
     .german = {.text = "keine Fortschrittszeile zeigen, auch nicht im Terminal"},
     .english = {.text = "show no progress line, not even on a terminal"}},
    {.name = "help",
     .flag = "--help",
     .alias = "-h",
     .use = flag_use::help,
     .german = {.text = "diese Hilfe anzeigen"},
     .english = {.text = "show this help"}},
    {.name = "version",
     .flag = "--version",
     .use = flag_use::version,
     .german = {.text = "die Version anzeigen"},
     .english = {.text = "show the version"}},
    {.name = "end_of_options",
     .flag = "--",
     .use = flag_use::end_of_options,
     .german = {.text = "alles Weitere sind Ordner, auch wenn es mit - beginnt"},
     .english = {.text = "everything after it is a folder, even when it begins with -"}},
};

// A row of a run option whose option is set.
bool is_set(const option_row* row, const run_options& options) { return row && row->field && options.*row->field; }

}  // namespace

std::span<const option_row> option_table() { return rows; }

const option_row* find_option(std::span<const option_row> table, std::string_view name) {
  for (const option_row& row : table)
    if (row.name == name) return &row;
  return nullptr;
}

// Each pass sets or clears at least one option, or ends: a circle of rows
// that imply each other ends too.
run_options with_implied(std::span<const option_row> table, run_options options) {
  for (bool changed = true; changed;) {
    changed = false;
    for (const option_row& row : table) {
      if (!is_set(&row, options)) continue;
      for (std::string_view name : row.implies) {
        const option_row* implied = find_option(table, name);
        if (implied && implied->field && !is_set(implied, options)) {
          options.*implied->field = true;
          changed = true;
        }
      }
    }
  }
  return options;
}

run_options with_choice(std::span<const option_row> table, run_options options, const option_row& row, bool on) {
  if (!row.field) return options;
  options.*row.field = on;
  if (on) return with_implied(table, options);
  for (bool changed = true; changed;) {
    changed = false;
    for (const option_row& other : table) {
      if (!is_set(&other, options)) continue;
      for (std::string_view name : other.implies) {
        const option_row* implied = find_option(table, name);
        if (implied && implied->field && !is_set(implied, options)) {
          options.*other.field = false;
          changed = true;
          break;
        }
      }
    }
  }
  return options;
}

}  // namespace rekuper
