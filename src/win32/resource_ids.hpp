#pragma once
// Names of the program's resources (resources/windows/rekuper.rc).

namespace rekuper::win32 {

inline constexpr const wchar_t* icon_resource = L"MAINICON";
inline constexpr const wchar_t* donation_resource = L"DONATION";

}  // namespace rekuper::win32
