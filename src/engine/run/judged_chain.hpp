#pragma once
// The judge step of a run with whole files: the verdict on the chain of an
// identified file, the outputs it makes with their names, and the lines
// the log writes for it under the identified line.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chain_verdict.hpp"
#include "file_system.hpp"

namespace rekuper {

// One output of a chain: a stretch of the examined file.
struct chain_output {
  whole::chain_part part;
  std::string extension;  // a file's, with its dot (".jpg"); ".rest" for a rest
  std::string suffix;     // added to the entry's name: ".jpg", ".2.pdf", ".rest", ".2.rest"
  int number = 1;         // its place among the chain's outputs; 1 is the file identified
};

// What the identification names a stretch of the file (given as a file of
// its own): an extension with its dot, or empty.
using stretch_namer = std::function<std::string(open_file& stretch)>;

struct judged_chain {
  std::uint64_t size = 0;  // the chain as it was examined
  std::uint64_t cluster_size = 0;
  std::vector<chain_output> outputs;

  // The one output is the whole file: nothing is cut, nothing split off.
  bool whole() const;
  int further_files() const;
  // The outputs and the slack cover the chain, each byte once, in order.
  bool covers() const;
};

// The verdict on the open file identified as `extension` (with its dot);
// read_error is set where the file could not be read. while_reading is
// called now and then during a long walk. A further file is named as
// name_stretch names it where that name is judged by the same walk as the
// row that found it (a .docx, not the .zip of the row), else by that row.
judged_chain judge_examined(open_file& file, std::string_view extension, std::uint64_t cluster_size, int& read_error,
                            const std::function<void()>& while_reading = {}, const stretch_namer& name_stretch = {});

// The verdict of one file as the log says it ("vollständig", ...); empty
// for a file not checked. In a dry run a cut is told as what would be done.
std::string verdict_text(const whole::chain_part& part, bool dry_run);

// The lines under the identified line of `shown` (the entry as the log
// names it); in a dry run the cut is told as what would be done.
std::vector<std::string> verdict_lines(const judged_chain& chain, std::string_view shown, bool dry_run);

// What the report's detail says of a file: the reason and place of the
// damage, the reason of a doubt; empty else.
std::string verdict_detail(const whole::judged_file& judged);

}  // namespace rekuper
