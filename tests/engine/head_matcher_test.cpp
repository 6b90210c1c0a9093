// The one-pass head rule search against the rules tried one by one on the
// text.

#include "head_matcher.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "hex.hpp"
#include "signatures.hpp"

namespace rekuper {
namespace {

const head_rule* first_rule_by_text(std::string_view head) {
  for (const head_rule& rule : head_rules())
    for (std::string_view pattern : rule.patterns)
      if (!pattern.empty() && head.find(pattern) != std::string_view::npos) return &rule;
  return nullptr;
}

TEST(HeadMatcher, FindsTheFirstRuleTheTextWalkFinds) {
  std::mt19937 random(128);
  std::vector<std::string_view> patterns;
  for (const head_rule& rule : head_rules())
    for (std::string_view pattern : rule.patterns)
      if (!pattern.empty()) patterns.push_back(pattern);
  for (int round = 0; round < 3000; ++round) {
    // Heads of random bytes, zero bytes or both, with one to three patterns
    // written in at any digit, overlapping at times.
    std::vector<std::uint8_t> bytes(128);
    const int kind = round % 3;
    for (auto& b : bytes) b = kind == 0 || (kind == 2 && random() % 2) ? static_cast<std::uint8_t>(random()) : 0;
    std::string head = BufferToHex(bytes, 127);
    for (int planted = static_cast<int>(random() % 4); planted > 0; --planted) {
      const std::string_view p = patterns[random() % patterns.size()];
      if (p.size() > head.size()) continue;
      head.replace(random() % (head.size() - p.size() + 1), p.size(), p);
    }
    ASSERT_EQ(first_rule_in(head), first_rule_by_text(head)) << head;
  }
}

TEST(HeadMatcher, TextThatIsNotHexOfWholeBytesIsSearchedAsText) {
  const std::string cases[] = {
      "",
      "04D5A",                           // odd length, a pattern at an odd digit
      "xx4D5Axx",                        // other characters around a pattern
      "4d5a",                            // lower case is no hex digit of the text
      std::string(600, '0') + "FFD8FF",  // longer than any head
  };
  for (const std::string& head : cases) EXPECT_EQ(first_rule_in(head), first_rule_by_text(head)) << head;
}

}  // namespace
}  // namespace rekuper
