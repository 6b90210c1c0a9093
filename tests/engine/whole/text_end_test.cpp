#include "text_end.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_source.hpp"
#include "chain_verdict.hpp"
#include "random_bytes.hpp"
#include "sample_cases.hpp"

namespace {

using namespace rekuper::whole;

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::uint8_t> zeros(std::size_t count) { return std::vector<std::uint8_t>(count, 0); }

std::vector<std::uint8_t> old_data(std::size_t count) {
  std::vector<std::uint8_t> junk(count);
  rekuper::testing::random_bytes(5).fill(junk.data(), junk.size());
  junk[0] = 0x9C;  // not zero, not text
  return junk;
}

file_end end_of(const std::vector<std::uint8_t>& bytes) {
  memory_source source(bytes);
  return text_end(source);
}

struct text_case {
  const char* what;
  std::vector<std::uint8_t> bytes;
  end_state state;
  std::uint64_t end_or_at;  // complete: the end; damaged: where
  end_proof proof = end_proof::marker;  // complete
};

void expect(const text_case& c) {
  const file_end found = end_of(c.bytes);
  EXPECT_EQ(found.state, c.state) << c.what << ": " << found.reason;
  if (found.state != c.state) return;
  if (c.state == end_state::complete) {
    EXPECT_EQ(found.end, c.end_or_at) << c.what;
    EXPECT_EQ(found.proof, c.proof) << c.what;
  }
  if (c.state == end_state::damaged) {
    EXPECT_EQ(found.at, c.end_or_at) << c.what;
  }
}

// What follows a text decides where it ends: zeros that reach the end of
// their sector close it, other bytes are damage. 20 bytes of text each.
TEST(TextEnd, WhatFollowsTheText) {
  const auto text = bytes_of("Hallo Welt, wie geht");
  const text_case cases[] = {
      {"nothing: it runs to the last byte held", text, end_state::complete, 20, end_proof::held_end},
      {"zeros to the end", text + zeros(3000), end_state::complete, 20},
      {"zeros to the sector end, then old data", text + zeros(492) + old_data(1000), end_state::complete, 20},
      {"old data that is text after the sector", text + zeros(492) + bytes_of("alter Text"), end_state::complete, 20},
      {"zeros that stop inside the sector", text + zeros(30) + old_data(1000), end_state::damaged, 20},
      {"a control byte", text + bytes_of("\x01 weiter"), end_state::damaged, 20},
      {"an escape in the text", bytes_of("ab\x1b[0m") + text, end_state::damaged, 2},
      {"a DOS end mark, then zeros", text + bytes_of("\x1a") + zeros(600), end_state::complete, 21},
      {"a DOS end mark at the end", text + bytes_of("\x1a"), end_state::complete, 21},
      {"a DOS end mark inside", text + bytes_of("\x1a und mehr"), end_state::damaged, 20},
  };
  for (const text_case& c : cases) expect(c);
}

// A text that fills its sectors exactly: whatever follows on the next
// sector is old data, a zero there ends the text.
TEST(TextEnd, TextEndingOnASectorBoundary) {
  const auto text = bytes_of(std::string(1024, 'x'));
  const file_end found = end_of(text + bytes_of(std::string(1, '\0')) + old_data(600));
  ASSERT_EQ(found.state, end_state::complete) << found.reason;
  EXPECT_EQ(found.end, 1024u);
}

// UTF-8 is judged as UTF-8 once it shows itself; a text whose first byte
// above ASCII is no UTF-8 is a single-byte text (Windows-1252, Latin-1).
TEST(TextEnd, EncodingsOfBytes) {
  const text_case cases[] = {
      {"UTF-8 umlauts", bytes_of("Gr\xc3\xb6\xc3\x9f" "e und Ma\xc3\x9f") + zeros(100), end_state::complete, 16},
      {"UTF-8, then a byte that is no UTF-8", bytes_of("Gr\xc3\xb6\xc3\x9f" "e \xff und"), end_state::damaged, 8},
      {"UTF-8 byte order mark, then no UTF-8", bytes_of("\xef\xbb\xbfGr\xf6\xdf" "e"), end_state::damaged, 5},
      {"Windows-1252", bytes_of("Gr\xf6\xdf" "e und Ma\xdf \x80 5") + zeros(10), end_state::complete, 17},
      {"a text whose only byte above ASCII ends it", bytes_of("Hallo B\xe4"), end_state::complete, 8,
       end_proof::held_end},
      {"UTF-8 cut inside a sequence", bytes_of("Gr\xc3\xb6\xc3\x9f" "e \xe2\x82"), end_state::truncated, 0},
      {"UTF-8 surrogate", bytes_of("ab\xc3\xb6 \xed\xa0\x80"), end_state::damaged, 5},
  };
  for (const text_case& c : cases) expect(c);
}

std::vector<std::uint8_t> utf16le(const std::u16string& text, bool mark = true) {
  std::vector<std::uint8_t> out;
  if (mark) out = {0xFF, 0xFE};
  for (char16_t unit : text) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return out;
}

// With a UTF-16 byte order mark the units are two bytes wide: a zero
// byte inside a unit is text, the end falls on a whole unit.
TEST(TextEnd, Utf16Units) {
  const auto text = utf16le(u"Gr\u00f6\u00dfe \U0001F600 und mehr");  // a pair of surrogates too
  const std::uint64_t size = text.size();
  const text_case cases[] = {
      {"whole", text, end_state::complete, size, end_proof::held_end},
      {"zero units after", text + zeros(400), end_state::complete, size},
      {"zeros to the sector end, then old data", text + zeros(512 - size) + old_data(700), end_state::complete, size},
      {"a half unit at the end", text + bytes_of("x"), end_state::truncated, 0},
      {"a lone surrogate", utf16le(u"ab") + utf16le(u"\xdc00", false) + utf16le(u"cd", false),
       end_state::damaged, 6},
      {"a control unit", text + utf16le(u"\x0001", false), end_state::damaged, size},
      {"big endian", std::vector<std::uint8_t>{0xFE, 0xFF, 0, 'O', 0, 'K'} + zeros(10), end_state::complete, 6},
  };
  for (const text_case& c : cases) expect(c);
}

// A lost chain of text that ends on a cluster boundary with text up to its
// last byte has lost its end: no zero unit closes it. The same text with
// its zeros, and a file of exact size (no cluster size), are complete.
TEST(TextEnd, ChainOfTextUpToItsLastByte) {
  constexpr std::uint64_t cluster = 4096;
  const auto judged = [](const std::vector<std::uint8_t>& chain, std::uint64_t cluster_size) {
    memory_source source(chain);
    return judge_chain(source, ".txt", validator_for(".txt"), cluster_size, every_validator()).parts.front().judged.state;
  };
  const auto text = bytes_of(std::string(2 * cluster, 'x'));
  EXPECT_EQ(judged(text, cluster), verdict::truncated);
  EXPECT_EQ(judged(text, 0), verdict::complete);
  const auto closed = bytes_of(std::string(2 * cluster - 600, 'x')) + zeros(600);
  EXPECT_EQ(judged(closed, cluster), verdict::trimmed);
}

// Without one unit of text there is no text, whatever follows.
TEST(TextEnd, NoTextNeverComplete) {
  for (const auto& bytes : {std::vector<std::uint8_t>{}, zeros(4096), bytes_of("\xef\xbb\xbf") + zeros(100),
                            std::vector<std::uint8_t>{0xFF, 0xFE, 0, 0}, bytes_of("\x1a") + zeros(10)}) {
    EXPECT_NE(end_of(bytes).state, end_state::complete) << bytes.size() << " bytes";
  }
}

// A text longer than the reader's block, with a UTF-8 sequence across
// the block's end: the walk reads on from the sequence.
TEST(TextEnd, SequenceAcrossBlocks) {
  std::string text(64 * 1024 - 1, 'a');
  text += "\xc3\xa4" "ende";
  const file_end found = end_of(bytes_of(text) + zeros(50));
  ASSERT_EQ(found.state, end_state::complete) << found.reason << " at " << found.at;
  EXPECT_EQ(found.end, text.size());
}

TEST(TextEnd, BeginsText) {
  EXPECT_TRUE(begins_text(bytes_of("Liebe Grüße aus Berlin\n")));
  EXPECT_TRUE(begins_text(utf16le(u"Hallo")));
  EXPECT_TRUE(begins_text(bytes_of("eine Zeile, die mitten in einem Zeichen endet \xc3")));
  EXPECT_FALSE(begins_text(bytes_of("   \n\t  ")));
  EXPECT_FALSE(begins_text(bytes_of("PK\x03\x04\x14\x00")));
  EXPECT_FALSE(begins_text(zeros(64)));
}

TEST(TextValidators, Samples) { rekuper::whole::testing::check_family("text"); }

}  // namespace
