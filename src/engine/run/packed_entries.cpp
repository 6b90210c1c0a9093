#include "packed_entries.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "run_report.hpp"

namespace rekuper {

namespace {

// Every field of an entry, texts, numbers and lists apart; one bit each
// tells whether it is there (a text or list that is not empty, a number
// that is known).
constexpr std::array text_fields = {&report_entry::filename, &report_entry::extension, &report_entry::basis,
                                    &report_entry::target,   &report_entry::error,     &report_entry::sha256,
                                    &report_entry::state,    &report_entry::detail,    &report_entry::split_from,
                                    &report_entry::joined_into};
constexpr std::array number_fields = {
    &report_entry::size,         &report_entry::modified,      &report_entry::logical_size, &report_entry::slack_bytes,
    &report_entry::cluster_size, &report_entry::further_files, &report_entry::part};
// Lists of texts: each by its count and its texts.
constexpr std::array list_fields = {&report_entry::parts};
static_assert(text_fields.size() + number_fields.size() + list_fields.size() <= 32, "the bits of one mask");
// A field added to report_entry but not to the lists above would be lost
// here: on the 64-bit platforms the size of the entry tells.
static_assert(sizeof(void*) != 8 ||
                  sizeof(report_entry) == text_fields.size() * sizeof(std::string) +
                                              number_fields.size() * sizeof(std::optional<std::int64_t>) +
                                              list_fields.size() * sizeof(std::vector<std::string>) +
                                              sizeof(std::int64_t),
              "every field of report_entry is packed");

void put_number(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

std::uint64_t take_number(const char*& at) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*at++);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return value;
  }
}

// Signed numbers with small magnitudes in few bytes (zigzag).
std::uint64_t unsigned_of(std::int64_t value) {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}
std::int64_t signed_of(std::uint64_t value) {
  return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

}  // namespace

void packed_entries::clear() {
  blocks_.clear();
  starts_.clear();
}

// The mask of the fields that are there, the action, then those fields in
// their order: a text by its length and bytes, a number by itself, a list
// by its count and its texts.
void packed_entries::add(const report_entry& entry) {
  std::string& out = packing_;
  out.clear();
  std::uint32_t present = 0;
  for (std::size_t i = 0; i < text_fields.size(); ++i)
    if (!(entry.*text_fields[i]).empty()) present |= 1u << i;
  for (std::size_t i = 0; i < number_fields.size(); ++i)
    if ((entry.*number_fields[i]).has_value()) present |= 1u << (text_fields.size() + i);
  for (std::size_t i = 0; i < list_fields.size(); ++i)
    if (!(entry.*list_fields[i]).empty()) present |= 1u << (text_fields.size() + number_fields.size() + i);
  put_number(out, present);
  put_number(out, static_cast<std::uint64_t>(entry.action));
  for (const auto field : text_fields) {
    const std::string& text = entry.*field;
    if (text.empty()) continue;
    put_number(out, text.size());
    out += text;
  }
  for (const auto field : number_fields)
    if (const std::optional<std::int64_t>& number = entry.*field) put_number(out, unsigned_of(*number));
  for (const auto field : list_fields) {
    const std::vector<std::string>& texts = entry.*field;
    if (texts.empty()) continue;
    put_number(out, texts.size());
    for (const std::string& text : texts) {
      put_number(out, text.size());
      out += text;
    }
  }

  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < out.size()) {
    blocks_.emplace_back().reserve(std::max(block_size, out.size()));
  }
  std::string& block = blocks_.back();
  starts_.push_back(static_cast<std::uint64_t>(blocks_.size() - 1) << 32 | block.size());
  block += out;
}

void packed_entries::get(std::size_t index, report_entry& into) const {
  const std::uint64_t start = starts_[index];
  const char* at = blocks_[start >> 32].data() + (start & 0xFFFFFFFF);
  const auto present = static_cast<std::uint32_t>(take_number(at));
  into.action = static_cast<entry_action>(take_number(at));
  for (std::size_t i = 0; i < text_fields.size(); ++i) {
    std::string& text = into.*text_fields[i];
    if ((present >> i & 1) == 0) {
      text.clear();
      continue;
    }
    const auto length = static_cast<std::size_t>(take_number(at));
    text.assign(at, length);
    at += length;
  }
  for (std::size_t i = 0; i < number_fields.size(); ++i) {
    std::optional<std::int64_t>& number = into.*number_fields[i];
    if ((present >> (text_fields.size() + i) & 1) == 0) number.reset();
    else number = signed_of(take_number(at));
  }
  for (std::size_t i = 0; i < list_fields.size(); ++i) {
    std::vector<std::string>& texts = into.*list_fields[i];
    texts.clear();
    if ((present >> (text_fields.size() + number_fields.size() + i) & 1) == 0) continue;
    texts.resize(static_cast<std::size_t>(take_number(at)));
    for (std::string& text : texts) {
      const auto length = static_cast<std::size_t>(take_number(at));
      text.assign(at, length);
      at += length;
    }
  }
}

report_entry packed_entries::operator[](std::size_t index) const {
  report_entry entry;
  get(index, entry);
  return entry;
}

}  // namespace rekuper
