// The signature tables against an independent copy of them: every head rule
// in its place with every alternative, every container check with its status
// text, its patterns in order and its outcomes.

#include "signatures.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "deep_scan.hpp"

namespace rekuper {
namespace {

using strings = std::vector<std::string_view>;

// The text a pattern stands for, or nothing when it is not printable ASCII
// throughout (or ends in a half byte).
std::string as_text(std::string_view hex) {
  if (hex.size() % 2) return {};
  std::string text;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int b = std::stoi(std::string(hex.substr(i, 2)), nullptr, 16);
    if (b < 0x20 || b > 0x7E) return {};
    text.push_back(static_cast<char>(b));
  }
  return text;
}

bool is_upper_hex(std::string_view pattern) {
  return !pattern.empty() && pattern.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

strings alternatives(const head_rule& rule) {
  strings out;
  for (std::string_view p : rule.patterns)
    if (!p.empty()) out.push_back(p);
  return out;
}

struct expected_rule {
  int number;
  strings patterns;
  std::string_view outcome;  // the extension, or the status text of the check
  std::string_view text;     // what the first pattern spells, where it is printable
};

const std::vector<expected_rule>& expected_rules() {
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

TEST(HeadRules, AreTheFortyOneRulesInOrderWithEveryAlternative) {
  const auto rules = head_rules();
  const auto& expected = expected_rules();
  ASSERT_EQ(rules.size(), expected.size());
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const head_rule& rule = rules[i];
    const expected_rule& want = expected[i];
    SCOPED_TRACE("rule " + std::to_string(want.number));
    EXPECT_EQ(rule.number, want.number);
    EXPECT_EQ(alternatives(rule), want.patterns);
    // No gaps: the used places come first.
    for (std::size_t a = want.patterns.size(); a < rule.patterns.size(); ++a) EXPECT_TRUE(rule.patterns[a].empty());
    for (std::string_view p : want.patterns) EXPECT_TRUE(is_upper_hex(p)) << p;
    if (!want.text.empty()) {
      EXPECT_EQ(as_text(rule.patterns[0]), want.text);
    }
    if (want.number <= 34) {
      EXPECT_EQ(rule.check, nullptr);
      EXPECT_EQ(rule.extension, want.outcome);
    } else {
      ASSERT_NE(rule.check, nullptr);
      EXPECT_TRUE(rule.extension.empty());
      EXPECT_EQ(rule.check->status_text, want.outcome);
    }
  }
}

TEST(HeadRules, SpellTheirSecondAlternativesAsExpected) {
  const auto rules = head_rules();
  ASSERT_EQ(rules.size(), 41u);
  EXPECT_EQ(as_text(rules[15].patterns[1]), "<html");
  EXPECT_EQ(as_text(rules[31].patterns[1]), "OS/2");
  // The two patterns that end in a half byte.
  EXPECT_EQ(as_text(rules[14].patterns[0].substr(0, 8)), "GIF8");
  EXPECT_EQ(rules[14].patterns[0].substr(8), "3");
  EXPECT_EQ(as_text(rules[19].patterns[0].substr(0, 6)), "ID3");
  EXPECT_EQ(rules[19].patterns[0].substr(6), "0");
}

struct expected_check {
  std::string_view trigger;
  std::string_view status_text;
  strings patterns;
  strings extensions;
  strings texts;  // what each pattern spells; empty where it is not printable
};

const std::vector<expected_check>& expected_checks() {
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

// Every second byte zero, the zeros dropped: the text of a UTF-16LE pattern.
std::string utf16le_text(std::string_view hex) {
  std::string text;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 4) {
    const int b = std::stoi(std::string(hex.substr(i, 2)), nullptr, 16);
    text.push_back(b == 0 ? '|' : static_cast<char>(b));
    if (i + 4 <= hex.size()) {
      EXPECT_EQ(hex.substr(i + 2, 2), "00") << hex;
    }
  }
  return text;
}

TEST(ContainerChecks, HoldTheirTriggersStatusTextsPatternsAndOutcomes) {
  const auto checks = container_checks();
  const auto& expected = expected_checks();
  ASSERT_EQ(checks.size(), expected.size());
  const auto rules = head_rules();
  for (std::size_t i = 0; i < checks.size(); ++i) {
    const container_check& check = *checks[i];
    const expected_check& want = expected[i];
    SCOPED_TRACE(std::string(want.status_text));
    // The check of rule 35 + i, started by its trigger.
    EXPECT_EQ(rules[34 + i].check, &check);
    EXPECT_EQ(alternatives(rules[34 + i]), strings{want.trigger});
    EXPECT_EQ(check.status_text, want.status_text);
    EXPECT_EQ(strings(check.patterns.begin(), check.patterns.end()), want.patterns);
    EXPECT_EQ(strings(check.extensions.begin(), check.extensions.end()), want.extensions);
    for (std::size_t p = 0; p < check.patterns.size(); ++p) {
      EXPECT_TRUE(is_upper_hex(check.patterns[p])) << check.patterns[p];
      EXPECT_LT(check.patterns[p].size(), 255u) << check.patterns[p];
      if (p < want.texts.size() && !want.texts[p].empty()) {
        EXPECT_EQ(as_text(check.patterns[p]), want.texts[p]);
      }
    }
  }
  // The two UTF-16LE patterns of the Office list; the second stops before
  // the zero byte of its last character.
  const auto office = checks[0]->patterns;
  EXPECT_EQ(utf16le_text(office[5]), "PowerPoint Document");
  EXPECT_EQ(utf16le_text(office[6]), "Image|Contents");
  EXPECT_EQ(office[6].substr(office[6].size() - 2), "73");
  EXPECT_EQ(longest_pattern(office), 76u);
}

TEST(ContainerChecks, StatusTextsAreUtf8WithOneUUmlautAndThreeFullStops) {
  for (const container_check* check : container_checks()) {
    const std::string_view text = check->status_text;
    EXPECT_EQ(text.substr(0, 11),
              "Pr\xC3\xBC"
              "fe auf ")
        << text;
    EXPECT_EQ(text.substr(text.size() - 3), "...") << text;
    EXPECT_NE(text.substr(0, text.size() - 3).back(), '.') << text;
  }
}

TEST(ContainerChecks, AreFoundByTheirNames) {
  for (const container_check* check : container_checks()) EXPECT_EQ(find_container_check(check->name), check);
  EXPECT_EQ(find_container_check("zip"), nullptr);
}

TEST(Extensions, AreFortySixDistinctFullStopsWithTwoToSevenLowerCaseCharacters) {
  std::set<std::string_view> distinct;
  auto check_form = [&](std::string_view extension) {
    distinct.insert(extension);
    ASSERT_GE(extension.size(), 3u) << extension;
    EXPECT_LE(extension.size(), 8u) << extension;
    EXPECT_EQ(extension[0], '.') << extension;
    EXPECT_EQ(extension.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789", 1), std::string_view::npos)
        << extension;
  };
  std::set<std::string_view> plain;
  for (const head_rule& rule : head_rules())
    if (rule.check == nullptr) {
      check_form(rule.extension);
      plain.insert(rule.extension);
    }
  std::set<std::string_view> from_checks;
  for (const container_check* check : container_checks()) {
    EXPECT_EQ(check->extensions.size(), check->patterns.size()) << check->status_text;
    for (std::string_view extension : check->extensions) {
      check_form(extension);
      from_checks.insert(extension);
    }
  }
  EXPECT_EQ(plain.size(), 34u);
  EXPECT_EQ(from_checks.size(), 12u);
  EXPECT_EQ(distinct.size(), 46u);
  EXPECT_TRUE(distinct.contains(".7z"));
  EXPECT_TRUE(distinct.contains(".bdsproj"));
}

}  // namespace
}  // namespace rekuper
