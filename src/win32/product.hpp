#pragma once
// Texts that name the product and its maker in the windows.

#include <string>

#include "version.hpp"

namespace rekuper::win32 {

inline const std::wstring product_version(std::begin(version_text), std::end(version_text) - 1);
inline const std::wstring copyright_notice = L"\u00A9 2026 die Rekuper-Entwickler";
inline const std::wstring mail_address = L"kontakt@rekuper.example";
inline const std::wstring homepage = L"http://www.rekuper.example/";
inline const std::wstring donation_page =
    L"https://spenden.rekuper.example/cgi-bin/webscr?cmd=_xclick&business=spenden%40rekuper.example&no_shipping=0"
    L"&no_note=1&tax=0&currency_code=EUR&lc=DE&bn=PP%2dDonationsBF&charset=UTF%2d8";

// The main window's caption.
inline std::wstring main_caption() { return L"Rekuper Version " + product_version + L" - " + copyright_notice; }

}  // namespace rekuper::win32
