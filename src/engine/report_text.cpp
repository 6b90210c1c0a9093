#include "report_text.hpp"

#include <cstdio>

#include "utf8.hpp"

namespace rekuper {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";
constexpr char lower_hex_digits[] = "0123456789abcdef";

// Days since 1970-01-01 to a proleptic Gregorian date (the civil calendar
// counted in eras of 400 years, which repeat exactly).
struct civil_date {
  std::int64_t year;
  unsigned month, day;
};

civil_date civil_from_days(std::int64_t days) {
  days += 719468;  // from 0000-03-01
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<std::uint64_t>(days - era * 146097);
  const std::uint64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::uint64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::uint64_t shifted_month = (5 * day_of_year + 2) / 153;  // March is 0
  const auto day = static_cast<unsigned>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

}  // namespace

std::string report_path(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const utf8_step step = next_utf8(bytes, i);
    if (step.valid) {
      if (bytes[i] == '\\') out += "\\\\";
      else out.append(bytes.substr(i, step.length));
    } else {
      for (std::size_t j = i; j < i + step.length; ++j) {
        const auto byte = static_cast<unsigned char>(bytes[j]);
        out += "\\x";
        out += hex_digits[byte >> 4];
        out += hex_digits[byte & 0x0F];
      }
    }
    i += step.length;
  }
  return out;
}

std::string csv_cell(std::string_view text) {
  std::string cell;
  if (!text.empty() &&
      (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' || text[0] == '\t' || text[0] == '\r'))
    cell += '\'';
  cell.append(text);
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size();) {
    const utf8_step step = next_utf8(text, i);
    const std::string_view sequence = text.substr(i, step.length);
    i += step.length;
    if (!step.valid) {
      out += "\xEF\xBF\xBD";  // not reached for texts made valid beforehand
      continue;
    }
    if (sequence == "\"") {
      out += "\\\"";
    } else if (sequence == "\\") {
      out += "\\\\";
    } else if (is_control_sequence(sequence)) {
      unsigned code = static_cast<unsigned char>(sequence[0]);
      if (sequence.size() == 2) code = (code & 0x1F) << 6 | (static_cast<unsigned char>(sequence[1]) & 0x3F);
      if (sequence.size() == 3)
        code = (code & 0x0F) << 12 | (static_cast<unsigned char>(sequence[1]) & 0x3F) << 6 |
               (static_cast<unsigned char>(sequence[2]) & 0x3F);
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += lower_hex_digits[(code >> shift) & 0xF];
    } else {
      out.append(sequence);
    }
  }
  out += '"';
  return out;
}

std::string utc_timestamp(std::int64_t seconds) {
  constexpr std::int64_t day_seconds = 86400;
  std::int64_t days = seconds / day_seconds;
  std::int64_t rest = seconds % day_seconds;
  if (rest < 0) {
    rest += day_seconds;
    --days;
  }
  const civil_date date = civil_from_days(days);
  if (date.year < 0 || date.year > 9999) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year), date.month, date.day,
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return text;
}

}  // namespace rekuper
