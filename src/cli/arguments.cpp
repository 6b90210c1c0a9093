#include "arguments.hpp"

#include <vector>

namespace rekuper::cli {

std::string_view usage_line() { return "Aufruf: rekuper-cli [--move] EINGABE AUSGABE\n"; }

std::string_view help_text() {
  return "Aufruf: rekuper-cli [--move] EINGABE AUSGABE\n"
         "\n"
         "Gibt den .CHK-Dateien im Ordner EINGABE (etwa FILE0000.CHK) ihren Dateityp\n"
         "zurück: Jede erkannte Datei wird als NAME.CHK.ext in den Ordner AUSGABE\n"
         "kopiert, mit --move verschoben. Das Protokoll erscheint auf der\n"
         "Standardausgabe, der Fortschritt im Terminal auf der Standardfehlerausgabe.\n"
         "\n"
         "Optionen:\n"
         "  --move     erkannte Dateien verschieben statt kopieren\n"
         "  --extended erweiterte Erkennung: erkennt zusätzlich heutige Formate\n"
         "             (etwa docx, xlsx, epub, mp4, mkv, flac, webp, Textdateien),\n"
         "             liest dazu bis zu 64 KiB je Datei und nennt im Protokoll\n"
         "             jede nicht erkannte Datei (\" ??? NAME nicht erkannt\")\n"
         "  --help     diese Hilfe anzeigen\n"
         "  --version  die Version anzeigen\n"
         "  --         alles Weitere sind Ordner, auch wenn es mit - beginnt\n"
         "\n"
         "Rückgabewert: 0, wenn alles geklappt hat; 1, wenn der Ordner EINGABE oder\n"
         "eine Datei nicht gelesen, kopiert oder verschoben werden konnte; 2 bei\n"
         "falschem Aufruf oder leerem Ordnernamen.\n";
}

arguments parse_arguments(std::span<const std::string_view> args) {
  arguments result;
  std::vector<std::string_view> folders;
  bool options_end = false;
  for (std::string_view arg : args) {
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
      } else {
        result.problem = "unbekannte Option " + std::string(arg);
        return result;
      }
      continue;
    }
    folders.push_back(arg);
  }
  if (folders.size() != 2) {
    result.problem = folders.size() < 2 ? "EINGABE und AUSGABE fehlen" : "zu viele Angaben";
    if (folders.size() == 1) result.problem = "AUSGABE fehlt";
    return result;
  }
  result.what = action::run;
  result.input = folders[0];
  result.output = folders[1];
  return result;
}

}  // namespace rekuper::cli
