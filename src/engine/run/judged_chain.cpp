#include "judged_chain.hpp"

#include "examined_bytes.hpp"
#include "file_window.hpp"
#include "messages.hpp"
#include "validators.hpp"

namespace rekuper {

namespace {

using whole::part_kind;
using whole::verdict;

}  // namespace

std::string verdict_text(const whole::chain_part& part, bool dry_run) {
  const whole::judged_file& judged = part.judged;
  switch (judged.state) {
    case verdict::complete:
      return "vollständig";
    case verdict::trimmed:
      return "vollständig, " + std::to_string(part.slack) + " Byte Clusterrest " +
             (dry_run ? "würden entfernt" : "entfernt");
    case verdict::trailing_data:
      return "vollständig, danach " + std::to_string(part.length - judged.end) + " Byte weitere Daten (behalten)";
    case verdict::truncated:
      return "unvollständig: das Ende fehlt";
    case verdict::damaged:
      return "beschädigt: " + judged.reason + " (bei Byte " + std::to_string(judged.at) + ")";
    case verdict::uncertain:
      return "nicht sicher geprüft";
    case verdict::unchecked:
      break;
  }
  return {};
}

bool judged_chain::whole() const {
  return outputs.size() == 1 && outputs.front().part.offset == 0 && outputs.front().part.length == size;
}

int judged_chain::further_files() const {
  int count = 0;
  for (const chain_output& output : outputs)
    if (output.number > 1 && output.part.kind == part_kind::file) ++count;
  return count;
}

bool judged_chain::covers() const {
  std::uint64_t next = 0;
  for (const chain_output& output : outputs) {
    if (output.part.offset != next) return false;
    next = output.part.offset + output.part.length + output.part.slack;
  }
  return next == size;
}

judged_chain judge_examined(open_file& file, std::string_view extension, std::uint64_t cluster_size, int& read_error,
                            const std::function<void()>& while_reading, const stretch_namer& name_stretch) {
  judged_chain chain;
  chain.cluster_size = cluster_size;
  const io_result size = file.size();
  if (!size.ok()) {
    read_error = size.error;
    return chain;
  }
  chain.size = static_cast<std::uint64_t>(size.value);
  examined_bytes bytes(file, chain.size, while_reading);
  const whole::chain_verdict verdict =
      whole::judge_chain(bytes, extension, whole::validator_for(extension), cluster_size, whole::every_validator());
  read_error = bytes.error();
  int files = 0, rests = 0;
  for (const whole::chain_part& part : verdict.parts) {
    chain_output output{part,
                        std::string(part.kind == part_kind::rest ? ".rest" : part.extension),
                        {},
                        static_cast<int>(chain.outputs.size()) + 1};
    if (output.number > 1 && part.kind == part_kind::file && name_stretch && read_error == 0) {
      file_window stretch(file, static_cast<std::int64_t>(part.offset), static_cast<std::int64_t>(part.length));
      const std::string named = name_stretch(stretch);
      const whole::validator_row* by_name = whole::validator_for(named);
      const whole::validator_row* by_row = whole::validator_for(part.extension);
      if (by_name != nullptr && by_row != nullptr && by_name->validate == by_row->validate) output.extension = named;
    }
    // The file identified keeps its name; further ones are numbered among
    // the files, rests among the rests.
    const int count = part.kind == part_kind::rest ? ++rests : ++files;
    if (count > 1) output.suffix.append(".").append(std::to_string(count));
    output.suffix.append(output.extension);
    chain.outputs.push_back(std::move(output));
  }
  return chain;
}

std::vector<std::string> verdict_lines(const judged_chain& chain, std::string_view shown, bool dry_run) {
  constexpr std::string_view indent = "     ";
  std::vector<std::string> lines;
  for (const chain_output& output : chain.outputs) {
    const std::string name = display_name(std::string(shown) + output.suffix);
    if (output.part.kind == part_kind::rest) {
      lines.push_back(std::string(indent) + "danach " + std::to_string(output.part.length) +
                      " Byte ohne erkannten Typ: " + name);
      continue;
    }
    const std::string text = verdict_text(output.part, dry_run);
    if (text.empty()) continue;
    if (output.number == 1) lines.push_back(std::string(indent) + text);
    else lines.push_back(std::string(indent) + "weitere Datei " + name + ": " + text);
  }
  return lines;
}

std::string verdict_detail(const whole::judged_file& judged) {
  if (judged.state == verdict::damaged) return judged.reason + " (bei Byte " + std::to_string(judged.at) + ")";
  if (judged.state == verdict::uncertain) return judged.reason;
  return {};
}

}  // namespace rekuper
