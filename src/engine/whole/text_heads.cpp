#include "text_heads.hpp"

#include <array>
#include <string_view>

#include "ascii_case.hpp"
#include "text_end.hpp"

namespace rekuper::whole {
namespace {

using sv = std::string_view;

sv as_text(head_bytes head) { return {reinterpret_cast<const char*>(head.data()), head.size()}; }

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text after a UTF-8 byte order mark, or all of it.
sv without_bom(sv text) { return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text; }

sv without_blanks(sv text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  return text;
}

bool begins_ignoring_case(sv text, sv start) { return equal_ignoring_case(text.substr(0, start.size()), start); }

// The head reads as text and begins (after a byte order mark and, where
// asked, blanks) with `start`.
bool text_begins(head_bytes head, sv start, bool ignore_case, bool skip_blanks) {
  sv text = without_bom(as_text(head));
  if (skip_blanks) text = without_blanks(text);
  const bool match = ignore_case ? begins_ignoring_case(text, start) : text.starts_with(start);
  return match && begins_text(head);
}

// The head reads as text and holds `word` somewhere.
bool text_holds(head_bytes head, sv word) { return as_text(head).find(word) != sv::npos && begins_text(head); }

// "BEGIN:" and the object's name, then a line break.
bool begins_object(head_bytes head, sv name) {
  const sv line = without_bom(as_text(head));
  if (!begins_ignoring_case(line, "BEGIN:") || !begins_ignoring_case(line.substr(6), name)) return false;
  const sv rest = line.substr(6 + name.size());
  return (rest.starts_with("\n") || rest.starts_with("\r\n")) && begins_text(head);
}

}  // namespace

bool starts_xml(head_bytes head) {
  const sv text = without_bom(as_text(head));
  return text.starts_with("<?xml") && text.size() > 5 && blank(text[5]) && begins_text(head);
}

bool starts_svg(head_bytes head) {
  // The prolog (declaration, comments, a document type of svg) up to the
  // root element; a head that ends inside the prolog counts once it has
  // named svg as the document type.
  sv text = without_bom(as_text(head));
  bool svg_type = false;
  for (;;) {
    text = without_blanks(text);
    if (text.starts_with("<svg")) {
      const sv after = text.substr(4, 1);
      return (after.empty() || blank(after[0]) || after[0] == '>' || after[0] == '/') && begins_text(head);
    }
    std::size_t end = sv::npos;
    if (text.starts_with("<?xml")) {
      end = text.find("?>");
      if (end != sv::npos) end += 2;
    } else if (text.starts_with("<!--")) {
      end = text.find("-->");
      if (end != sv::npos) end += 3;
    } else if (text.starts_with("<!DOCTYPE")) {
      const sv name = without_blanks(text.substr(9));
      if (!name.starts_with("svg")) return false;
      svg_type = true;
      end = text.find('>');
      if (end != sv::npos) end += 1;
    } else {
      return false;
    }
    if (end == sv::npos) return svg_type && begins_text(head);
    text.remove_prefix(end);
  }
}

bool starts_html(head_bytes head) {
  sv text = without_blanks(without_bom(as_text(head)));
  for (sv opening : {sv("<!doctype html"), sv("<html")}) {
    if (!begins_ignoring_case(text, opening)) continue;
    const sv after = text.substr(opening.size(), 1);
    if (after.empty() || blank(after[0]) || after[0] == '>') return begins_text(head);
  }
  return false;
}

bool starts_postscript(head_bytes head) { return text_begins(head, "%!PS", false, false); }

bool starts_mail(head_bytes head) {
  // The first header field of a message, by one of the names that begin
  // one.
  static constexpr std::array<sv, 8> first_fields = {"return-path:", "received:",     "from:",         "date:",
                                                     "message-id:", "delivered-to:", "mime-version:", "subject:"};
  const sv text = as_text(head);
  for (sv field : first_fields)
    if (begins_ignoring_case(text, field)) return begins_text(head);
  return false;
}

bool starts_mailbox(head_bytes head) { return text_begins(head, "From ", false, false); }

bool starts_vcard(head_bytes head) { return begins_object(head, "VCARD"); }

bool starts_calendar(head_bytes head) { return begins_object(head, "VCALENDAR"); }

bool starts_json(head_bytes head) {
  const sv text = without_blanks(without_bom(as_text(head)));
  if (text.empty() || (text[0] != '{' && text[0] != '[')) return false;
  const sv first = without_blanks(text.substr(1));
  if (first.empty()) return begins_text(head);  // the head ends in blanks
  const char c = first[0];
  bool opens = text[0] == '{' ? c == '"' || c == '}'
                              : c == '"' || c == '{' || c == '[' || c == ']' || c == '-' || (c >= '0' && c <= '9');
  if (text[0] == '[')
    for (sv word : {sv("true"), sv("false"), sv("null")})
      opens = opens || first.starts_with(word) || (first.size() < word.size() && word.starts_with(first));
  return opens && begins_text(head);
}

bool starts_csv(head_bytes head) {
  const sv text = without_bom(as_text(head));
  const sv line = text.substr(0, text.find_first_of("\r\n"));
  if (line.find_first_of("<>{}") != sv::npos) return false;
  for (const char separator : {',', ';', '\t'}) {
    std::size_t count = 0;
    for (const char c : line) count += c == separator;
    if (count >= 2) return begins_text(head);
  }
  return false;
}

bool starts_pascal_unit(head_bytes head) { return text_holds(head, "unit "); }

bool starts_delphi_form(head_bytes head) { return text_holds(head, "object "); }

bool starts_delphi_desktop(head_bytes head) { return text_holds(head, "[Closed Files]"); }

bool starts_delphi_project(head_bytes head) { return text_holds(head, "<BorlandProject>"); }

bool starts_java(head_bytes head) { return text_holds(head, ".java "); }

}  // namespace rekuper::whole
