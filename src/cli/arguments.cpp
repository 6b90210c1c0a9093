#include "arguments.hpp"

namespace rekuper::cli {

namespace {

constexpr std::string_view report_flag = "--report";

}  // namespace

std::string_view usage_line() { return "Aufruf: rekuper-cli [OPTIONEN] EINGABE... AUSGABE\n"; }

std::string_view help_text() {
  return "Aufruf: rekuper-cli [OPTIONEN] EINGABE... AUSGABE\n"
         "\n"
         "Gibt den .CHK-Dateien im Ordner EINGABE (etwa FILE0000.CHK) ihren Dateityp\n"
         "zurück: Jede erkannte Datei wird als NAME.CHK.ext in den Ordner AUSGABE\n"
         "kopiert, mit --move verschoben. Mehrere Ordner EINGABE (etwa FOUND.000\n"
         "FOUND.001) werden in einem Lauf bearbeitet; ihre Dateien kommen dann getrennt\n"
         "in Unterordner von AUSGABE, die wie der jeweilige Ordner heißen. Das\n"
         "Protokoll erscheint auf der Standardausgabe, der Fortschritt im Terminal auf\n"
         "der Standardfehlerausgabe.\n"
         "\n"
         "Optionen:\n"
         "  --move          erkannte Dateien verschieben statt kopieren\n"
         "  --extended      erweiterte Erkennung: erkennt zusätzlich heutige Formate\n"
         "                  (etwa docx, xlsx, epub, mp4, mkv, flac, webp, Textdateien),\n"
         "                  liest dazu bis zu 64 KiB je Datei und nennt im Protokoll\n"
         "                  jede nicht erkannte Datei (\" ??? NAME nicht erkannt\")\n"
         "  --recursive     auch alle Unterordner von EINGABE durchsuchen; jede Datei\n"
         "                  kommt in den gleichen Unterordner von AUSGABE\n"
         "  --by-type       nach Dateityp in Unterordner einsortieren (AUSGABE/jpg/...)\n"
         "  --dry-run       Probelauf: nur erkennen und protokollieren, nichts kopieren\n"
         "                  oder verschieben\n"
         "  --report DATEI  einen Bericht über jede Datei schreiben, als CSV oder JSON\n"
         "                  je nach Endung (.csv, .json); mit - als JSON auf die\n"
         "                  Standardausgabe, das Protokoll dann auf die\n"
         "                  Standardfehlerausgabe\n"
         "  --hash          im Bericht die SHA-256-Prüfsumme jeder erkannten Datei\n"
         "                  angeben\n"
         "  --help          diese Hilfe anzeigen\n"
         "  --version       die Version anzeigen\n"
         "  --              alles Weitere sind Ordner, auch wenn es mit - beginnt\n"
         "\n"
         "Rückgabewert: 0, wenn alles geklappt hat; 1, wenn ein Ordner oder eine Datei\n"
         "nicht gelesen, kopiert oder verschoben werden konnte oder der Bericht nicht\n"
         "geschrieben werden konnte; 2 bei falschem Aufruf oder leerem Ordnernamen;\n"
         "130 nach einem Abbruch (Strg+C).\n";
}

arguments parse_arguments(std::span<const std::string_view> args) {
  arguments result;
  std::vector<std::string_view> folders;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!options_end && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        options_end = true;
      } else if (arg == "--help" || arg == "-h") {
        result.what = action::help;
        return result;
      } else if (arg == "--version") {
        result.what = action::version;
        return result;
      } else if (arg == "--move") {
        result.move = true;
      } else if (arg == "--extended") {
        result.options.extended = true;
      } else if (arg == "--recursive") {
        result.options.recursive = true;
      } else if (arg == "--by-type") {
        result.options.by_type = true;
      } else if (arg == "--dry-run") {
        result.options.dry_run = true;
      } else if (arg == "--hash") {
        result.options.hash = true;
      } else if (arg == report_flag || arg.substr(0, report_flag.size() + 1) == std::string(report_flag) + "=") {
        std::string_view path;
        if (arg.size() > report_flag.size()) {
          path = arg.substr(report_flag.size() + 1);
        } else if (i + 1 < args.size()) {
          path = args[++i];
        } else {
          result.problem = "--report braucht einen Dateinamen";
          return result;
        }
        report_request request{std::string(path)};
        if (!request.to_stdout() && !report_format_for(path)) {
          result.problem = "der Bericht muss auf .csv oder .json enden: " + std::string(path);
          return result;
        }
        result.report = std::move(request);
      } else {
        result.problem = "unbekannte Option " + std::string(arg);
        return result;
      }
      continue;
    }
    folders.push_back(arg);
  }
  if (folders.size() < 2) {
    result.problem = folders.empty() ? "EINGABE und AUSGABE fehlen" : "AUSGABE fehlt";
    return result;
  }
  if (result.options.hash && !result.report) {
    result.problem = "--hash wirkt nur zusammen mit --report";
    return result;
  }
  result.what = action::run;
  result.inputs.assign(folders.begin(), folders.end() - 1);
  result.output = folders.back();
  return result;
}

}  // namespace rekuper::cli
