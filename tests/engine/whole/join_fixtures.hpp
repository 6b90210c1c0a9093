#pragma once
// A genuine sample cut into a head and pieces on cluster boundaries, as a
// disk check saves a file whose chain broke: each part whole clusters, the
// last one filled to its cluster's end with zeros (slack).

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "byte_source.hpp"
#include "join_proofs.hpp"
#include "sample_cases.hpp"

namespace rekuper::whole::testing {

using part_bytes = std::vector<std::uint8_t>;

// The parts of `file` that begin at the given clusters (the head at 0).
inline std::vector<part_bytes> cut_at_clusters(const part_bytes& file, std::size_t cluster,
                                               const std::vector<std::size_t>& piece_starts) {
  std::vector<std::size_t> starts{0};
  for (std::size_t c : piece_starts) {
    if (c * cluster <= starts.back() || c * cluster >= file.size()) throw std::invalid_argument("no such cut");
    starts.push_back(c * cluster);
  }
  starts.push_back(file.size());
  std::vector<part_bytes> parts;
  for (std::size_t i = 0; i + 1 < starts.size(); ++i)
    parts.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(starts[i]),
                       file.begin() + static_cast<std::ptrdiff_t>(starts[i + 1]));
  parts.back().resize((parts.back().size() + cluster - 1) / cluster * cluster, 0);
  return parts;
}

// A piece of another file as a decoy: its bytes from the sector boundary
// nearest its middle, filled to whole clusters.
inline part_bytes middle_piece(const part_bytes& file, std::size_t cluster) {
  part_bytes piece(file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2 / 512 * 512), file.end());
  piece.resize((piece.size() + cluster - 1) / cluster * cluster, 0);
  return piece;
}

inline part_bytes random_bytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  part_bytes bytes(count);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(generator());
  return bytes;
}

// The verdict of the proof for files of `extension` over the parts joined
// in the order given.
inline join_verdict tried_join(std::string_view extension, const std::vector<const part_bytes*>& parts) {
  const join_proof* proof = join_proof_for(extension);
  if (proof == nullptr) throw std::invalid_argument("no proof for this extension");
  std::vector<memory_source> sources;
  sources.reserve(parts.size());
  for (const part_bytes* part : parts) sources.emplace_back(*part);
  std::vector<byte_source*> chain;
  for (memory_source& source : sources) chain.push_back(&source);
  joined_source joined(std::move(chain));
  return prove(*proof, joined);
}

// Sources over parts kept alive beside them.
class part_pool {
 public:
  byte_source* add(part_bytes bytes) {
    held_.push_back(std::make_unique<part_bytes>(std::move(bytes)));
    sources_.push_back(std::make_unique<memory_source>(*held_.back()));
    return sources_.back().get();
  }

 private:
  std::vector<std::unique_ptr<part_bytes>> held_;
  std::vector<std::unique_ptr<memory_source>> sources_;
};

// The parts one after another, as the joined file is written.
inline part_bytes concatenated(const std::vector<part_bytes>& parts) {
  part_bytes all;
  for (const part_bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace rekuper::whole::testing
