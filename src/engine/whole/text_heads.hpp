#pragma once
// Whether a stretch begins a file of one of the formats written as text:
// the text's own opening (an XML declaration, a mail's first header field,
// BEGIN:VCARD, ...) in a head that reads as text.

#include <cstdint>
#include <span>

namespace rekuper::whole {

using head_bytes = std::span<const std::uint8_t>;

bool starts_xml(head_bytes head);
bool starts_svg(head_bytes head);
bool starts_html(head_bytes head);
bool starts_postscript(head_bytes head);
bool starts_mail(head_bytes head);
bool starts_mailbox(head_bytes head);
bool starts_vcard(head_bytes head);
bool starts_calendar(head_bytes head);
// JSON: an object or array opening, then what may begin its first member.
bool starts_json(head_bytes head);
// CSV: a first line that holds one of its separators (comma, semicolon,
// tab) at least twice and no character of markup.
bool starts_csv(head_bytes head);
// Delphi's and Java's sources and project files: a text holding the words
// that name them.
bool starts_pascal_unit(head_bytes head);
bool starts_delphi_form(head_bytes head);
bool starts_delphi_desktop(head_bytes head);
bool starts_delphi_project(head_bytes head);
bool starts_java(head_bytes head);

}  // namespace rekuper::whole
