#pragma once
// What every proof must do with a genuine file cut into a head and pieces:
// the pieces in their order pass and give back the file's bytes, and the
// matcher picks them out of decoys but joins nothing where two pieces
// could go on.

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>

#include "join_fixtures.hpp"
#include "join_matcher.hpp"

namespace rekuper::whole::testing {

// A genuine sample and where it is cut.
struct sample_cut {
  const char* sample;
  std::size_t cluster;
  std::vector<std::size_t> seams;  // the clusters where pieces begin
};

inline std::vector<const part_bytes*> in_order(const std::vector<part_bytes>& parts) {
  std::vector<const part_bytes*> order;
  for (const part_bytes& part : parts) order.push_back(&part);
  return order;
}

// All parts pass and their bytes are the file's, then its last cluster's
// slack; the head with its first piece alone goes on (or passes where that
// is all).
inline void expect_joined_whole(const char* extension, const part_bytes& whole, const std::vector<part_bytes>& parts) {
  EXPECT_EQ(tried_join(extension, in_order(parts)), join_verdict::passes);
  const part_bytes joined = concatenated(parts);
  memory_source joined_source(joined);
  ASSERT_EQ(join_proof_for(extension)->walk(joined_source).end, whole.size());
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), joined.begin()));
  EXPECT_EQ(tried_join(extension, {&parts[0], &parts[1]}),
            parts.size() == 2 ? join_verdict::passes : join_verdict::goes_on);
}

// Wrong continuations never pass: the pieces swapped, a piece missing (a
// cluster lost before it), a decoy, random bytes. Where `they_fail`, each
// is turned away outright (not merely left unproven or going on).
inline void expect_wrong_pieces_refused(const char* extension, const std::vector<part_bytes>& parts,
                                        const part_bytes& decoy, bool they_fail) {
  const auto refused = [&](const std::vector<const part_bytes*>& wrong) {
    const join_verdict verdict = tried_join(extension, wrong);
    if (they_fail)
      EXPECT_EQ(verdict, join_verdict::fails);
    else
      EXPECT_NE(verdict, join_verdict::passes);
  };
  if (parts.size() > 2) {
    refused({&parts[0], &parts[2], &parts[1]});
    EXPECT_NE(tried_join(extension, {&parts[0], &parts[2]}), join_verdict::passes);
  }
  const part_bytes noise = random_bytes(parts[1].size(), 3);
  refused({&parts[0], &decoy});
  refused({&parts[0], &noise});
}

// Each of the cuts joins back whole, and wrong pieces are refused, a piece
// from the middle of `decoy_sample` among them.
inline void expect_cuts_join(const char* extension, std::span<const sample_cut> cuts, const char* decoy_sample,
                             bool wrong_ones_fail) {
  const part_bytes decoy = middle_piece(read_sample(decoy_sample), 4096);
  for (const sample_cut& c : cuts) {
    SCOPED_TRACE(std::string(c.sample) + " in " + std::to_string(c.seams.size() + 1) + " parts");
    const part_bytes whole = read_sample(c.sample);
    const auto parts = cut_at_clusters(whole, c.cluster, c.seams);
    expect_joined_whole(extension, whole, parts);
    expect_wrong_pieces_refused(extension, parts, decoy, wrong_ones_fail);
  }
}

// `parts`: a head and two pieces. Among a decoy and the pieces in reverse
// order the matcher finds them; with a copy of the first piece beside it,
// either copy goes on to the second: no join, the copies contested.
inline void expect_matcher_picks(const char* extension, const std::vector<part_bytes>& parts, const part_bytes& decoy) {
  part_pool held;
  byte_source* head = held.add(parts[0]);
  byte_source* other = held.add(decoy);
  byte_source* second = held.add(parts[2]);
  byte_source* first = held.add(parts[1]);
  auto outcome = match_pieces({{extension, head}}, {other, second, first});
  EXPECT_EQ(outcome[0].result, join_result::joined);
  EXPECT_EQ(outcome[0].pieces, (std::vector<std::size_t>{2, 1}));
  byte_source* copy = held.add(parts[1]);
  outcome = match_pieces({{extension, head}}, {second, first, copy});
  EXPECT_EQ(outcome[0].result, join_result::several);
  EXPECT_EQ(outcome[0].pieces, (std::vector<std::size_t>{1, 2}));
}

}  // namespace rekuper::whole::testing
