#pragma once
// The log lines of a run that joins pieces: told in place of a head's
// verdict line and of a piece's line.

#include <string>
#include <string_view>
#include <vector>

namespace rekuper {

struct entry_join;

// A joined head: its parts as the log names them (the head first) and the
// joined file's verdict; `sources_stay` in a move whose sources are kept.
std::string joined_line(const std::vector<std::string>& parts, std::string_view verdict, bool sources_stay);
// A head whose continuation is contested between these pieces.
std::string contested_line(const std::vector<std::string>& pieces);
// A head with a proof that no piece passed.
std::string no_sure_join_line();
// The line of a head in place of its verdict line; `shown` is its name as
// the log shows it.
std::string head_join_line(const entry_join& join, std::string_view shown, bool dry_run);
// A piece that went into the file of `head`.
std::string part_of_line(std::string_view head);

}  // namespace rekuper
