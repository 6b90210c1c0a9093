#include <memory>

#include "extended_signatures.hpp"
#include "identify.hpp"

namespace rekuper {

namespace {

bool refinable(const identification& found) {
  for (const extended_refinement& r : extended_refinements())
    if (r.rule == found.rule && r.answer == found.extension) return true;
  return false;
}

}  // namespace

identification extend_identification(identification found, open_file& file, run_view& view) {
  if (found.read_error != 0 || (!found.extension.empty() && !refinable(found))) return found;

  // The first bytes, read once for every check.
  thread_local const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(extended_read_size);
  io_result got = file.seek(0);
  if (got.ok()) got = file.read(std::span(buffer.get(), extended_read_size));
  if (!got.ok()) {
    if (found.extension.empty()) found.read_error = got.error;  // an answer in hand stands
    return found;
  }
  file_prefix prefix{std::span<const std::uint8_t>(buffer.get(), static_cast<std::size_t>(got.value)), true};
  if (prefix.size() == extended_read_size) {
    const io_result size = file.size();
    prefix.whole_file = size.ok() && size.value == got.value;
  }

  for (const extended_refinement& r : extended_refinements()) {
    if (r.rule != found.rule || r.answer != found.extension) continue;
    const refinement_outcome refined = r.check(prefix, file, view);
    if (!refined.extension.empty()) return {std::string(refined.extension), 0, "x/" + std::string(r.id), found.rule};
    if (refined.error != 0 && found.extension.empty()) found.read_error = refined.error;
  }
  if (!found.extension.empty() || found.read_error != 0) return found;

  for (const extended_rule& rule : extended_rules())
    if (const std::string_view extension = rule.check(prefix); !extension.empty())
      return {std::string(extension), 0, "x/" + std::string(rule.id), found.rule};
  return found;
}

}  // namespace rekuper
