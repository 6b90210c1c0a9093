#pragma once
// Reads the log of a run back: which entries were identified, which could
// not be read, which could not be copied or moved, and whether the lines
// around them and the statistics say the same. Every way the log breaks its
// own shape is written to `problems`. The quote is only checked for its
// shape (digits, a separator, two decimals); the tests compare it with the
// figure they expect.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recovery.hpp"

namespace rekuper::testing {

inline constexpr std::string_view log_separator = "--------------------------";
inline constexpr std::string_view log_last_line = "P.S. Hoffentlich konnte ich dir helfen!";

struct parsed_log {
  std::int64_t entries = -1;                           // n of the count line
  std::string listing_failure;                         // the reason, when the folder could not be read
  std::string flush_failure;                           // the reason, when the output could not be written out
  bool abandoned = false;                              // the log ends with " !!! Abgebrochen" and statistics
  std::int64_t examined = -1;                          // of an abandoned run: its "CHK-Dateien"
  std::map<std::string, std::string> identified;       // shown name -> extension
  std::map<std::string, std::string> unreadable;       // shown name -> reason
  std::map<std::string, std::string> transfer_failed;  // shown name -> reason
  std::string quote;                                   // "66.67" of "Quote: 66.67 %"; empty without statistics
  std::vector<std::string> problems;
};

namespace detail {

inline bool starts_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }
inline bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

inline bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "Quote: " and a figure such as 66.67, 0,13 or 100.00, then " %": the
// figure, or nothing when the line has another shape.
inline std::optional<std::string> quote_of(std::string_view line) {
  constexpr std::string_view head = "Quote: ", tail = " %";
  if (!starts_with(line, head) || !ends_with(line, tail)) return std::nullopt;
  const std::string_view figure = line.substr(head.size(), line.size() - head.size() - tail.size());
  if (figure.size() < 4) return std::nullopt;
  const std::string_view whole = figure.substr(0, figure.size() - 3);
  const char separator = figure[figure.size() - 3];
  if (!all_digits(whole) || (separator != '.' && separator != ',') || !all_digits(figure.substr(figure.size() - 2)))
    return std::nullopt;
  if (whole.size() > 1 && whole[0] == '0') return std::nullopt;
  return std::string(figure);
}

}  // namespace detail

// choice: the transfer choice of the whole run (0 copy, 1 move).
inline parsed_log parse_run_log(const std::vector<std::string>& log, int choice, const run_totals& totals) {
  using detail::ends_with;
  using detail::starts_with;
  parsed_log out;
  auto problem = [&](std::string text) { out.problems.push_back(std::move(text)); };
  if (log.size() < 5) {
    problem("log too short: " + std::to_string(log.size()) + " lines");
    return out;
  }
  if (log[0] != "Geht los..." || log[1] != log_separator) problem("opening lines wrong");
  std::size_t count_at = 2;
  constexpr std::string_view listing_head = " !!! Das Verzeichnis konnte nicht gelesen werden: ";
  if (starts_with(log[2], listing_head)) {
    out.listing_failure = log[2].substr(listing_head.size());
    ++count_at;
  }
  if ((totals.listing_error != 0) != !out.listing_failure.empty()) problem("listing failure and totals disagree");
  constexpr std::string_view count_tail = " .CHK Dateien im VZ gefunden!";
  if (!ends_with(log[count_at], count_tail)) {
    problem("count line wrong: " + log[count_at]);
    return out;
  }
  out.entries = std::stoll(log[count_at].substr(0, log[count_at].size() - count_tail.size()));

  const std::string transfer_failed_head =
      choice == 0 ? " !!! Kopieren fehlgeschlagen: " : " !!! Verschieben fehlgeschlagen: ";
  constexpr std::string_view unreadable_middle = " konnte nicht gelesen werden: ";
  constexpr std::string_view flush_head = " !!! Die Ausgabe konnte nicht vollständig gespeichert werden: ";
  std::size_t at = count_at + 1;
  std::string last_identified;
  for (; at < log.size() && log[at] != log_separator; ++at) {
    const std::string& line = log[at];
    if (starts_with(line, " --> ") && ends_with(line, " identifiziert")) {
      const std::string body = line.substr(5, line.size() - 5 - 14);
      const std::size_t als = body.rfind(" als ");
      if (als == std::string::npos) {
        problem("identified line without extension: " + line);
        continue;
      }
      last_identified = body.substr(0, als);
      if (!out.identified.emplace(last_identified, body.substr(als + 5)).second)
        problem("identified twice: " + last_identified);
    } else if (starts_with(line, transfer_failed_head)) {
      if (last_identified.empty() || out.transfer_failed.count(last_identified))
        problem("transfer failure without its identified line: " + line);
      else out.transfer_failed.emplace(last_identified, line.substr(transfer_failed_head.size()));
      last_identified.clear();
    } else if (line == " !!! Abgebrochen") {
      out.abandoned = true;
      if (at + 1 >= log.size() || log[at + 1] != log_separator) problem("no separator after the abandoning");
    } else if (starts_with(line, flush_head)) {
      out.flush_failure = line.substr(flush_head.size());
    } else if (const std::size_t middle = line.find(unreadable_middle);
               starts_with(line, " !!! ") && middle != std::string::npos) {
      const std::string name = line.substr(5, middle - 5);
      if (!out.unreadable.emplace(name, line.substr(middle + unreadable_middle.size())).second)
        problem("unreadable twice: " + name);
      last_identified.clear();
    } else {
      problem("unexpected line: " + line);
    }
  }
  if (at >= log.size()) {
    problem("no separator after the entries");
    return out;
  }
  ++at;

  const auto k = static_cast<std::int64_t>(out.identified.size());
  const auto u = static_cast<std::int64_t>(out.unreadable.size());
  // An abandoned transfer leaves no line of its own, but counts.
  const auto f = static_cast<std::int64_t>(out.transfer_failed.size()) +
                 (out.abandoned && totals.not_moved == static_cast<std::int64_t>(out.transfer_failed.size()) + 1);
  std::int64_t n = out.entries;
  if (out.abandoned) {
    // Of the entries examined before the run stopped, as its statistics say.
    constexpr std::string_view examined_head = "CHK-Dateien: ";
    n = at + 1 < log.size() && starts_with(log[at + 1], examined_head)
            ? std::stoll(log[at + 1].substr(examined_head.size()))
            : 0;
    out.examined = n;
    if (n > out.entries) problem("more entries examined than listed");
  }
  if (totals.entries != n || totals.identified != k || totals.unreadable != u || totals.not_moved != f ||
      totals.abandoned != out.abandoned || (totals.flush_error != 0) != !out.flush_failure.empty())
    problem("totals differ from the log: n " + std::to_string(totals.entries) + " k " +
            std::to_string(totals.identified) + " u " + std::to_string(totals.unreadable) + " f " +
            std::to_string(totals.not_moved));

  std::vector<std::string> expected;
  std::size_t quote_at = 0;
  if (n > 0) {
    expected.push_back("Statistik");
    expected.push_back("CHK-Dateien: " + std::to_string(n));
    expected.push_back("davon identifiziert: " + std::to_string(k));
    if (u > 0) expected.push_back("davon nicht lesbar: " + std::to_string(u));
    if (f > 0) expected.push_back("davon nicht übertragen: " + std::to_string(f));
    // The quote line stands here; it is read below.
    quote_at = expected.size();
    expected.emplace_back();
    expected.push_back(std::string(log_separator));
  }
  if (!out.abandoned) {
    expected.push_back("Ende :)");
    expected.push_back(std::string(log_last_line));
  }
  const std::vector<std::string> tail(log.begin() + static_cast<std::ptrdiff_t>(at), log.end());
  if (n > 0 && tail.size() == expected.size()) {
    std::string& quote_line = expected[quote_at];
    quote_line = tail[quote_at];
    if (const std::optional<std::string> figure = detail::quote_of(quote_line)) out.quote = *figure;
    else problem("quote line wrong: " + quote_line);
  }
  if (tail != expected) {
    std::string text = "statistics wrong:";
    for (const auto& line : tail) text += " | " + line;
    problem(text);
  }
  return out;
}

}  // namespace rekuper::testing
