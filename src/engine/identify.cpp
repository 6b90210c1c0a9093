#include "identify.hpp"

namespace rekuper {

identification run_container_check(const container_check& check, open_file& file, run_view& view,
                                   std::size_t chunk_size) {
  view.set_status_text(check.status_text);
  const scan_result found = ScanFileForPatterns(file, view, check.patterns, chunk_size);
  identification result;
  result.read_error = found.error;
  if (found.index >= 0 && static_cast<std::size_t>(found.index) < check.extensions.size())
    result.extension = std::string(check.extensions[static_cast<std::size_t>(found.index)]);
  return result;
}

identification IdentifyExtension(std::string_view head, open_file& file, run_view& view,
                                 std::size_t chunk_size) {
  const head_rule* rule = first_rule_in(head);
  if (rule == nullptr) return {};
  if (rule->check != nullptr) return run_container_check(*rule->check, file, view, chunk_size);
  return {std::string(rule->extension), 0};
}

}  // namespace rekuper
