#include "written_files.hpp"

#include "name_case.hpp"

namespace rekuper {

namespace {

std::uint64_t mixed(std::uint64_t x) {  // the finaliser of splitmix64
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::uint64_t hash_of(const file_identity& identity) {
  return mixed(identity.device * 0x9E3779B97F4A7C15ull ^ identity.number);
}

// FNV-1a over the output's number and every folded name with a NUL after it.
std::uint64_t hash_of(std::uint32_t output, std::span<const std::string> folded) {
  std::uint64_t hash = 0xCBF29CE484222325ull ^ output;
  const auto take = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 0x100000001B3ull;
  };
  for (const std::string& name : folded) {
    for (const char c : name) take(static_cast<unsigned char>(c));
    take(0);
  }
  return mixed(hash);
}

std::vector<std::string> folded_names(std::span<const std::string> names) {
  std::vector<std::string> folded;
  folded.reserve(names.size());
  for (const std::string& name : names) folded.push_back(fold_name(name));
  return folded;
}

}  // namespace

void written_files::clear() { *this = written_files(); }

bool written_files::has(const file_identity& identity) const {
  if (identity == file_identity{}) return zero_identity_;
  if (identities_.empty()) return false;
  const std::size_t mask = identities_.size() - 1;
  for (std::size_t slot = hash_of(identity) & mask;; slot = (slot + 1) & mask) {
    if (identities_[slot] == identity) return true;
    if (identities_[slot] == file_identity{}) return false;
  }
}

void written_files::grow_identities() {
  std::vector<file_identity> old = std::move(identities_);
  identities_.assign(old.empty() ? 64 : old.size() * 2, file_identity{});
  const std::size_t mask = identities_.size() - 1;
  for (const file_identity& identity : old) {
    if (identity == file_identity{}) continue;
    std::size_t slot = hash_of(identity) & mask;
    while (!(identities_[slot] == file_identity{})) slot = (slot + 1) & mask;
    identities_[slot] = identity;
  }
}

void written_files::grow_paths() {
  path_slots_.assign(path_slots_.empty() ? 64 : path_slots_.size() * 2, 0);
  const std::size_t mask = path_slots_.size() - 1;
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    std::size_t slot = paths_[i].hash & mask;
    while (path_slots_[slot] != 0) slot = (slot + 1) & mask;
    path_slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

std::optional<std::uint32_t> written_files::output_index(std::string_view output) const {
  for (std::size_t i = 0; i < outputs_.size(); ++i)
    if (outputs_[i] == output) return static_cast<std::uint32_t>(i);
  return std::nullopt;
}

// The path written under output whose folded names are `folded`: the hash
// finds it, its names folded confirm it.
std::optional<std::size_t> written_files::find_path(std::uint32_t output, std::span<const std::string> folded,
                                                    std::uint64_t hash) const {
  if (path_slots_.empty()) return std::nullopt;
  const std::size_t mask = path_slots_.size() - 1;
  for (std::size_t slot = hash & mask; path_slots_[slot] != 0; slot = (slot + 1) & mask) {
    const path_entry& entry = paths_[path_slots_[slot] - 1];
    if (entry.hash != hash || entry.output != output) continue;
    std::size_t at = entry.at;
    bool same = true;
    for (const std::string& name : folded) {
      const std::string_view stored(names_.data() + at);  // up to its NUL
      if (stored.empty() || fold_name(stored) != name) {
        same = false;
        break;
      }
      at += stored.size() + 1;
    }
    if (same && names_[at] == '\0') return path_slots_[slot] - 1;
  }
  return std::nullopt;
}

void written_files::add(std::string_view output, std::span<const std::string> names, const file_identity& identity) {
  if (identity == file_identity{}) {
    zero_identity_ = true;
  } else if (!has(identity)) {
    if ((identity_count_ + 1) * 2 > identities_.size()) grow_identities();
    const std::size_t mask = identities_.size() - 1;
    std::size_t slot = hash_of(identity) & mask;
    while (!(identities_[slot] == file_identity{})) slot = (slot + 1) & mask;
    identities_[slot] = identity;
    ++identity_count_;
  }
  ++added_;

  std::uint32_t index = output_index(output).value_or(static_cast<std::uint32_t>(outputs_.size()));
  if (index == outputs_.size()) outputs_.emplace_back(output);
  const std::vector<std::string> folded = folded_names(names);
  const std::uint64_t hash = hash_of(index, folded);
  if (find_path(index, folded, hash)) return;  // the first spelling written stays
  if ((paths_.size() + 1) * 2 > path_slots_.size()) grow_paths();
  paths_.push_back({hash, index, static_cast<std::uint32_t>(names_.size())});
  for (const std::string& name : names) {
    names_ += name;
    names_ += '\0';
  }
  names_ += '\0';
  const std::size_t mask = path_slots_.size() - 1;
  std::size_t slot = hash & mask;
  while (path_slots_[slot] != 0) slot = (slot + 1) & mask;
  path_slots_[slot] = static_cast<std::uint32_t>(paths_.size());
}

std::optional<std::vector<std::string>> written_files::written_as(std::string_view output,
                                                                  std::span<const std::string> names) const {
  const std::optional<std::uint32_t> index = output_index(output);
  if (!index) return std::nullopt;
  const std::vector<std::string> folded = folded_names(names);
  const std::optional<std::size_t> found = find_path(*index, folded, hash_of(*index, folded));
  if (!found) return std::nullopt;
  std::vector<std::string> written;
  for (std::size_t at = paths_[*found].at; names_[at] != '\0';) {
    written.emplace_back(names_.data() + at);
    at += written.back().size() + 1;
  }
  return written;
}

}  // namespace rekuper
