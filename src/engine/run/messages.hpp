#pragma once
// Texts the log shows that are made from system data: error reasons and
// entry names.

#include <string>
#include <string_view>

namespace rekuper {

class file_system;

// How the log line of a file not identified begins (" ??? NAME nicht
// erkannt"): a line that tells of no transfer.
inline constexpr std::string_view not_identified_mark = " ??? ";

// A short German reason for an error code of file_system; where there is
// none, the text that files gives for it (by default the C library's).
std::string german_reason(int error, const file_system& files);
std::string german_reason(int error);
// Whether there is a short German reason for error.
bool has_german_reason(int error);
// A write to a stream (the log, a report on stdout) that failed, as the
// log tells it: by its own reason where it has one ("Datenträger voll"),
// else as a write fault ("Schreibfehler"); an I/O error is the output's.
int stream_write_fault(int error);

// Bytes of a name as valid UTF-8 on one line: invalid sequences, control
// characters and line separators become U+FFFD, so that no name can break a
// log line or make up one of its own.
std::string display_name(std::string_view bytes);

// A path below an input or the output folder (folders joined with '/'), or
// a folder text, as the log and the reports show it: display_name, with the
// platform's separator ('\\' on Windows).
std::string display_path(std::string_view bytes);

}  // namespace rekuper
