// The proofs that join a head and a piece, on arbitrary bytes: the first two
// bytes say where the head ends and the piece begins. None may read outside
// them or loop; a join that passes is a file its validator calls complete;
// a piece offered twice is never joined.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "byte_source.hpp"
#include "join_matcher.hpp"
#include "join_proofs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rekuper::whole;
  if (size < 2) return 0;
  const std::span<const std::uint8_t> rest(data + 2, size - 2);
  const std::size_t head_size = (data[0] | static_cast<std::size_t>(data[1]) << 8) % (rest.size() + 1);
  memory_source head(rest.first(head_size)), piece(rest.subspan(head_size));
  for (const char* extension : {".png", ".zip", ".gz", ".ogg", ".flac", ".pdf", ".jpg", ".mp4", ".mp3"}) {
    const join_proof* proof = join_proof_for(extension);
    if (proof == nullptr) std::abort();
    // Heads are files their validator judged cut off on their own.
    if (proof->walk(head).state != end_state::truncated) continue;
    joined_source joined({&head, &piece});
    if (prove(*proof, joined) == join_verdict::passes) {
      memory_source whole(rest);
      if (proof->walk(whole).state != end_state::complete) std::abort();
    }
    const auto outcomes = match_pieces({{extension, &head}}, {&piece, &piece});
    if (outcomes.size() != 1 || outcomes[0].result == join_result::joined) std::abort();
  }
  return 0;
}
