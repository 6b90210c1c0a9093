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
#include "expected_signatures.hpp"

namespace rekuper {
namespace {

using testing::expected_check;
using testing::expected_checks;
using testing::expected_rule;
using testing::expected_rules;
using testing::strings;

// The text a pattern stands for, or nothing when it is not printable ASCII
// throughout (or ends in a half byte).
std::string as_text(std::string_view hex) {
  // An odd number of digits gives the same empty result as an unprintable byte, so a caller cannot
  // tell the two apart and must cut off a trailing half byte first.
  if (hex.size() % 2) return {};
  std::string text;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // std::stoi takes no string_view, hence the copy. Two digits make one byte: "4D" gives 77, the
    // letter M.
    const int b = std::stoi(std::string(hex.substr(i, 2)), nullptr, 16);
    if (b < 0x20 || b > 0x7E) return {};
    text.push_back(static_cast<char>(b));
  }
  return text;
}

// An empty pattern fails as well, and so do lower-case digits.
bool is_upper_hex(std::string_view pattern) {
  return !pattern.empty() && pattern.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

// Unused places are skipped and the order is kept. A gap between two patterns therefore vanishes
// here, and the rule test has to look for gaps itself.
strings alternatives(const head_rule& rule) {
  strings out;
  for (std::string_view p : rule.patterns)
    if (!p.empty()) out.push_back(p);
  return out;
}

TEST(HeadRules, AreTheFortyOneRulesInOrderWithEveryAlternative) {
  const auto rules = head_rules();
  const auto& expected = expected_rules();
  // Fatal, because the loop indexes both tables with the same i.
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
    // Only the first alternative is compared as text; an empty expected text leaves the comparison
    // out.
    if (!want.text.empty()) {
      EXPECT_EQ(as_text(rule.patterns[0]), want.text);
    }
    // Rules up to 34 name their extension directly and have no check. From 35 on the extension is
    // empty, and the expected outcome is the status text of the check instead.
    if (want.number <= 34) {
      EXPECT_EQ(rule.check, nullptr);
      EXPECT_EQ(rule.extension, want.outcome);
    } else {
      // Fatal, because the status text is read through this pointer two lines down.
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
  // The pattern has nine digits, so as_text would give nothing for the whole of it. The lone "3"
  // is the high half of the fifth byte, which fits 0x37 and 0x39, the digits 7 and 9.
  EXPECT_EQ(rules[14].patterns[0].substr(8), "3");
  EXPECT_EQ(as_text(rules[19].patterns[0].substr(0, 6)), "ID3");
  EXPECT_EQ(rules[19].patterns[0].substr(6), "0");
}

// Every second byte zero, the zeros dropped: the text of a UTF-16LE pattern.
std::string utf16le_text(std::string_view hex) {
  std::string text;
  // Four digits make one character: "50006F00" gives "Po". The condition asks only for the first
  // two, so a last character without its zero byte is still read.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 4) {
    const int b = std::stoi(std::string(hex.substr(i, 2)), nullptr, 16);
    // A zero character inside the pattern becomes a visible bar, so that the expected text can
    // show where it stands.
    text.push_back(b == 0 ? '|' : static_cast<char>(b));
    if (i + 4 <= hex.size()) {
      // EXPECT rather than ASSERT, since the fatal form cannot be used in a function that returns
      // a value.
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
      // Sizes count hex digits, so the longest pattern allowed here has 254 digits, or 127 bytes.
      EXPECT_LT(check.patterns[p].size(), 255u) << check.patterns[p];
      // The expected texts may be fewer than the patterns; a missing or empty one is not compared.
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
  // utf16le_text gives the same text with or without the last zero byte, so the ending is checked
  // separately: 73 is the letter s.
  EXPECT_EQ(office[6].substr(office[6].size() - 2), "73");
  // Counted in digits: the 19 characters of "PowerPoint Document" take four each, 76 together.
  EXPECT_EQ(longest_pattern(office), 76u);
}

TEST(ContainerChecks, StatusTextsAreUtf8WithOneUUmlautAndThreeFullStops) {
  for (const container_check* check : container_checks()) {
    const std::string_view text = check->status_text;
    // Eleven bytes but ten characters, as the umlaut takes two. The literal is split because the
    // hex escape would otherwise take in the "fe" that follows.
    EXPECT_EQ(text.substr(0, 11),
              "Pr\xC3\xBC"
              "fe auf ")
        << text;
    EXPECT_EQ(text.substr(text.size() - 3), "...") << text;
    EXPECT_NE(text.substr(0, text.size() - 3).back(), '.') << text;
  }
}

TEST(ContainerChecks, AreFoundByTheirNames) {
  // Also fails when two checks share a name, because the lookup can return only one of them.
  for (const container_check* check : container_checks()) EXPECT_EQ(find_container_check(check->name), check);
  EXPECT_EQ(find_container_check("zip"), nullptr);
}

TEST(Extensions, AreFortySixDistinctFullStopsWithTwoToSevenLowerCaseCharacters) {
  std::set<std::string_view> distinct;
  // A failed ASSERT leaves only this lambda, so the loops go on to the next extension. The
  // insertion comes first and counts malformed extensions too.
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
  // 34 and 12 add up to 46 only if no extension occurs both in a plain rule and in a check.
  EXPECT_EQ(distinct.size(), 46u);
  EXPECT_TRUE(distinct.contains(".7z"));
  EXPECT_TRUE(distinct.contains(".bdsproj"));
}

}  // namespace
}  // namespace rekuper
