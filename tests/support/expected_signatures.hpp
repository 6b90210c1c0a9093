/*
 * Supplies two constant tables in which byte patterns are written as hexadecimal text. Each is
 * built on the first call of its function and handed out by reference from then on, and its views
 * point to string literals, so they stay valid for the whole program. A head rule leads either
 * straight to an extension or, for rules 35 to 41, to a status text. Such a rule continues in the
 * second table, in the entry whose trigger is the rule's pattern and whose status text is its
 * outcome. There each pattern leads to the extension at the same index.
 */
#pragma once
// The signature tables as they must be, written out independently of the
// engine's own: the 41 head rules in order with every alternative, and the
// seven container checks with their status texts, patterns and outcomes.

#include <string_view>
#include <vector>

namespace rekuper::testing {

using strings = std::vector<std::string_view>;

// The number is the rule's place in the order, counted from 1, so the rule at index 0 has number
// 1. A new rule in the middle shifts the numbers of those after it.
struct expected_rule {
  int number;
  // Alternatives for one outcome. The length is counted in hexadecimal digits and may be odd: the
  // pattern of rule 15 has nine, which is four bytes and the upper half of a fifth, so it cannot
  // be turned into whole bytes without loss.
  strings patterns;
  // An extension begins with a dot and a status text does not, which tells the two kinds apart.
  std::string_view outcome;  // the extension, or the status text of the check
  std::string_view text;     // what the first pattern spells, where it is printable
};

inline const std::vector<expected_rule>& expected_rules() {
  static const std::vector<expected_rule> rules = {
      {1, {"33677035336770"}, ".3gp", "3gp53gp"},
      {2, {"377ABCAF"}, ".7z", ""},
      {3, {"2A2A4143452A2A"}, ".ace", "**ACE**"},
      {4, {"3C426F726C616E6450726F6A6563743E"}, ".bdsproj", "<BorlandProject>"},
      {5, {"000000003600000028000000", "000000003604000028000000", "000000007600000028000000"}, ".bmp", ""},
      {6, {"4D534346"}, ".cab", "MSCF"},
      {7, {"CAFEBABE0000"}, ".class", ""},
      {8, {"50C30100"}, ".clp", ""},
      {9, {"53514C697465"}, ".db", "SQLite"},
      {10, {"8AA64D3AD0DABDCE"}, ".dcu", ""},
      {11, {"6F626A65637420"}, ".dfm", "object "},
      {12, {"5B436C6F7365642046696C65735D"}, ".dsk", "[Closed Files]"},
      {13, {"43534836"}, ".dsm", "CSH6"},
      {14, {"C5D0D3"}, ".eps", ""},
      {15, {"474946383"}, ".gif", ""},
      {16, {"3C48544D4C", "3C68746D6C"}, ".htm", "<HTML"},
      {17, {"2E6A61766120"}, ".java", ".java "},
      {18, {"FFD8FF"}, ".jpg", ""},
      {19, {"4D546864"}, ".mid", "MThd"},
      {20, {"4944330"}, ".mp3", ""},
      {21,
       {"6D696D65747970656170706C69636174696F6E2F766E642E6F617369732E6F70656E646F63756D656E742E74657874"},
       ".odt",
       "mimetypeapplication/vnd.oasis.opendocument.text"},
      {22,
       {"6D696D65747970656170706C69636174696F6E2F766E642E6F617369732E6F70656E646F63756D656E742E737072656164736865"
        "6574"},
       ".ods",
       "mimetypeapplication/vnd.oasis.opendocument.spreadsheet"},
      {23,
       {"6D696D65747970656170706C69636174696F6E2F766E642E6F617369732E6F70656E646F63756D656E742E70726573656E7461"
        "74696F6E"},
       ".odp",
       "mimetypeapplication/vnd.oasis.opendocument.presentation"},
      {24,
       {"6D696D65747970656170706C69636174696F6E2F766E642E6F617369732E6F70656E646F63756D656E742E67726170686963"
        "73"},
       ".odg",
       "mimetypeapplication/vnd.oasis.opendocument.graphics"},
      {25, {"756E697420"}, ".pas", "unit "},
      {26, {"25504446"}, ".pdf", "%PDF"},
      {27, {"89504E47"}, ".png", ""},
      {28, {"5061696E742053686F702050726F20496D6167652046696C65"}, ".psp", "Paint Shop Pro Image File"},
      {29, {"52617221"}, ".rar", "Rar!"},
      {30, {"7B5C7274667B5C666F6E7474626C"}, ".rtf", "{\\rtf{\\fonttbl"},
      {31, {"49492A00", "4D4D002A"}, ".tif", ""},
      {32, {"44534947", "4F532F32"}, ".ttf", "DSIG"},
      {33, {"575043"}, ".wpg", "WPC"},
      {34, {"504B0304"}, ".zip", ""},
      {35, {"D0CF"}, "Prüfe auf Office-Dokument...", ""},
      {36, {"52494646"}, "Prüfe auf Multimedia-Container...", "RIFF"},
      {37, {"4D5A"}, "Prüfe auf Executeables...", "MZ"},
      {38, {"38425053"}, "Prüfe auf Photoshop-Dokument...", "8BPS"},
      {39, {"31BE"}, "Prüfe auf Writer-Dokument...", ""},
      {40, {"49545346"}, "Prüfe auf Microsoft-Hilfe...", "ITSF"},
      {41, {"3C21444F435459504520"}, "Prüfe auf HTML-Dokument...", "<!DOCTYPE "},
  };
  return rules;
}

// The lists of patterns, extensions and texts run in parallel and must keep the same length. An
// extension is repeated when several patterns lead to it: in the first entry, indexes 0 and 1 both
// give ".doc".
struct expected_check {
  std::string_view trigger;
  std::string_view status_text;
  strings patterns;
  strings extensions;
  strings texts;  // what each pattern spells; empty where it is not printable
};

inline const std::vector<expected_check>& expected_checks() {
  // The literals are split after \xBC because the "fe" that follows consists of hexadecimal digits
  // and would be read into the escape. The entries stand in the order of rules 35 to 41.
  static const std::vector<expected_check> checks = {
      {"D0CF",
       "Pr\xC3\xBC"
       "fe auf Office-Dokument...",
       {"4D6963726F736F6674204F666669636520576F72642D446F6B756D656E74", "4D6963726F736F667420576F7264",
        "4D6963726F736F667420457863656C", "4D6963726F736F6674204F666669636520457863656C",
        "4D6963726F736F667420506F776572506F696E74",
        "50006F0077006500720050006F0069006E007400200044006F00630075006D0065006E007400",
        "49006D00610067006500000043006F006E00740065006E00740073"},
       {".doc", ".doc", ".xls", ".xls", ".ppt", ".ppt", ".fpx"},
       {"Microsoft Office Word-Dokument", "Microsoft Word", "Microsoft Excel", "Microsoft Office Excel",
        "Microsoft PowerPoint", "", ""}},
      {"52494646",
       "Pr\xC3\xBC"
       "fe auf Multimedia-Container...",
       {"415649", "57415645"},
       {".avi", ".wav"},
       {"AVI", "WAVE"}},
      {"4D5A",
       "Pr\xC3\xBC"
       "fe auf Executeables...",
       {"546869732070726F6772616D", "446C6C5265676973746572536572766572"},
       {".exe", ".ocx"},
       {"This program", "DllRegisterServer"}},
      {"38425053",
       "Pr\xC3\xBC"
       "fe auf Photoshop-Dokument...",
       {"3842494D"},
       {".psd"},
       {"8BIM"}},
      {"31BE",
       "Pr\xC3\xBC"
       "fe auf Writer-Dokument...",
       {"2E0D0A"},
       {".wri"},
       {""}},
      {"49545346",
       "Pr\xC3\xBC"
       "fe auf Microsoft-Hilfe...",
       {"49545350"},
       {".chm"},
       {"ITSP"}},
      {"3C21444F435459504520",
       "Pr\xC3\xBC"
       "fe auf HTML-Dokument...",
       {"3C48544D4C", "3C68746D6C"},
       {".html", ".html"},
       {"<HTML", "<html"}},
  };
  return checks;
}

}  // namespace rekuper::testing
