#include "eps_end.hpp"
#include "rtf_end.hpp"
#include "text_end.hpp"
#include "text_heads.hpp"
#include "validators.hpp"

namespace rekuper::whole {
namespace {

// The formats with an opening of their own come first, plain text last:
// a further file is named by the first row whose head test holds.
constexpr validator_row rows[] = {
    {".rtf", rtf_end, starts_rtf},
    {".eps", eps_end, starts_eps},
    {".ps", text_end, starts_postscript},
    {".svg", text_end, starts_svg},
    {".xml", text_end, starts_xml},
    {".htm", text_end, starts_html},
    {".html", text_end, starts_html},
    {".eml", text_end, starts_mail},
    {".mbox", text_end, starts_mailbox},
    {".vcf", text_end, starts_vcard},
    {".ics", text_end, starts_calendar},
    {".pas", text_end, starts_pascal_unit},
    {".dfm", text_end, starts_delphi_form},
    {".dsk", text_end, starts_delphi_desktop},
    {".bdsproj", text_end, starts_delphi_project},
    {".java", text_end, starts_java},
    {".json", text_end, starts_json},
    {".csv", text_end, starts_csv},
    {".txt", text_end, begins_text},
};

}  // namespace

std::span<const validator_row> text_validators() { return rows; }

}  // namespace rekuper::whole
