#include "join_lines.hpp"

#include "entry_join.hpp"
#include "judged_chain.hpp"

namespace rekuper {

namespace {

constexpr std::string_view indent = "     ";

std::string listed(const std::vector<std::string>& names, std::string_view between) {
  std::string text;
  for (const std::string& name : names) text.append(text.empty() ? "" : between).append(name);
  return text;
}

}  // namespace

std::string joined_line(const std::vector<std::string>& parts, std::string_view verdict, bool sources_stay) {
  std::string line = std::string(indent) + "zusammengesetzt aus " + listed(parts, " + ") + ": " + std::string(verdict);
  if (sources_stay) line += " (Quellen bleiben liegen)";
  return line;
}

std::string contested_line(const std::vector<std::string>& pieces) {
  return std::string(indent) + "unvollständig: mehrere mögliche Fortsetzungen (" + listed(pieces, ", ") + ")";
}

std::string no_sure_join_line() { return std::string(indent) + "unvollständig: keine sichere Fortsetzung"; }

std::string head_join_line(const entry_join& join, std::string_view shown, bool dry_run) {
  switch (join.result) {
    case whole::join_result::joined: {
      std::vector<std::string> parts{std::string(shown)};
      parts.insert(parts.end(), join.piece_names.begin(), join.piece_names.end());
      return joined_line(parts, verdict_text(join.output, dry_run), join.sources_stay);
    }
    case whole::join_result::several:
      return contested_line(join.piece_names);
    case whole::join_result::no_sure_join:
      break;
  }
  return no_sure_join_line();
}

std::string part_of_line(std::string_view head) { return std::string(indent) + "Teil von " + std::string(head); }

}  // namespace rekuper
