#pragma once
// Conversions between the engine's UTF-8 texts and the UTF-16 of the wide
// Windows calls. Names that Windows reports may hold unpaired surrogates;
// they travel through UTF-8 as three-byte sequences (the generalised UTF-8
// known as WTF-8), so that every name the enumeration delivers opens again.
// The log shows such bytes as U+FFFD (display_name).

#include <string>
#include <string_view>

namespace rekuper::win32 {

// UTF-16 (unpaired surrogates allowed) to UTF-8 (WTF-8).
std::string to_utf8(std::wstring_view text);

// UTF-8 (WTF-8 accepted) to UTF-16; every invalid byte becomes U+FFFD.
std::wstring to_wide(std::string_view text);

}  // namespace rekuper::win32
