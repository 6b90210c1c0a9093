// The head tests of the text family: each format's own opening, in a head
// that reads as text; nothing else.
#include <gtest/gtest.h>

#include <string>

#include "validators.hpp"

namespace {

using namespace rekuper::whole;

bool starts(std::string_view extension, const std::string& head) {
  const validator_row* row = validator_for(extension);
  EXPECT_NE(row, nullptr) << extension;
  if (row == nullptr) return false;
  return row->starts(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()));
}

TEST(TextHeads, EachFormatsOpening) {
  struct {
    const char* extension;
    std::string head;
    bool starts;
  } const cases[] = {
      {".xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<liste>", true},
      {".xml", "<?xmlversion", false},
      {".svg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">", true},
      {".svg", "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www", true},
      {".svg", "<?xml version=\"1.0\"?>\n<liste>", false},
      {".html", "\xef\xbb\xbf<!DOCTYPE html>\n<html lang=\"de\">", true},
      {".htm", "  <HTML>\n<HEAD><TITLE>Alt</TITLE>", true},
      {".htm", "<htmlx>", false},
      {".eml", "Return-Path: <a@example.org>\r\nReceived: from", true},
      {".eml", "Subjekt: kein Kopf\n", false},
      {".mbox", "From MAILER-DAEMON Sat Jan  2 02:42:00 2027\n", true},
      {".vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\n", true},
      {".ics", "BEGIN:VCALENDAR\nVERSION:2.0\n", true},
      {".ics", "BEGIN:VCARD\r\n", false},
      {".ps", "%!PS-Adobe-3.0\n%%Creator: groff", true},
      {".eps", "%!PS-Adobe-3.0 EPSF-3.0\n", true},
      {".eps", "%!PS-Adobe-3.0\n", false},
      {".eps", std::string("\xc5\xd0\xd3\xc6\x1e\0\0\0", 8), true},
      {".rtf", "{\\rtf1\\ansi\\deff0", true},
      {".pas", "{ Einheit }\nunit Haupt;\n", true},
      {".dfm", "object Form1: TForm1\n  Left = 0\n", true},
      {".json", "{\n  \"fundsachen\": [", true},
      {".json", "[\n  {\"name\": 1}", true},
      {".json", "[true, false]", true},
      {".json", "[network]\nname=a\n", false},  // an ini file's section
      {".json", "{\\rtf1\\ansi", false},
      {".csv", "Name;Größe;Typ\nFILE0000.CHK;4096;.pdf\n", true},
      {".csv", "a,b,c", true},
      {".csv", "Liebe Grüße, schöne Tage\nund mehr, noch mehr, viel", false},  // one comma in its first line
      {".csv", "<p>a, b, c</p>\n", false},
      {".txt", "Liebe Grüße\n", true},
      {".txt", std::string("PK\x03\x04\x14\0", 6), false},
      {".xml", std::string("<?xml version=\"1.0\"?>\x01\x02", 23), false},  // no text
  };
  for (const auto& c : cases) EXPECT_EQ(starts(c.extension, c.head), c.starts) << c.extension << ": " << c.head;
}

}  // namespace
