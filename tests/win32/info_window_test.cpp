// The info window: places and texts, the links, the picture with its
// tooltip, and its modal showing (focus on "Ok", Escape does nothing, Enter
// closes, the place is kept between showings).

#include "info_window.hpp"

#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include "window_test_support.hpp"

namespace rekuper {
namespace {

using testing::place;
using testing::place_of;
using testing::text_of;

TEST(InfoWindow, TextsAndPlaces) {
  TfrmInfo info;
  EXPECT_FALSE(::IsWindowVisible(info.hwnd()));  // made hidden
  EXPECT_EQ(text_of(info.hwnd()), "Info");
  RECT client;
  ::GetClientRect(info.hwnd(), &client);
  EXPECT_EQ(client.right, 299);
  EXPECT_EQ(client.bottom, 362);
  const LONG style = ::GetWindowLongW(info.hwnd(), GWL_STYLE);
  const LONG ex_style = ::GetWindowLongW(info.hwnd(), GWL_EXSTYLE);
  EXPECT_TRUE(ex_style & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(ex_style & WS_EX_TOPMOST);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX));  // not resizable, only a close box

  struct expected {
    HWND label;
    int x, y;
    const char* text;
  } labels[] = {
      {info.Label1, 16, 20, "Rekuper"},
      {info.Label8, 16, 75, "\xC2\xA9 2026 die Rekuper-Entwickler"},
      {info.Label9, 16, 94, "E-Mail:"},
      {info.Label10, 54, 94, "kontakt@rekuper.example"},
      {info.Label11, 16, 113, "Homepage:"},
      {info.Label12, 78, 113, "http://www.rekuper.example/"},
      {info.Label3, 16, 160, "Wenn dir dieses Tool helfen konnte, würde ich mich"},
      {info.Label4, 16, 175, "über eine kleine Spende sehr freuen."},
      {info.Label5, 16, 194, "Privatleuten ist es freigestellt zu Spenden."},
      {info.Label6, 16, 213, "Bei Firmen finde ich eine Spende von 10 Eurocent"},
      {info.Label7, 16, 228, "für jede wiederhergestellte Datei sinnvoll."},
  };
  for (const expected& l : labels) {
    EXPECT_EQ(text_of(l.label), l.text);
    EXPECT_EQ(place_of(l.label).x, l.x) << l.text;
    EXPECT_EQ(place_of(l.label).y, l.y) << l.text;
  }
  // "Version 0.9.1" ends where the product name ends.
  EXPECT_EQ(text_of(info.Label2), "Version " REKUPER_VERSION);
  EXPECT_EQ(place_of(info.Label2).y, 52);
  EXPECT_EQ(place_of(info.Label2).x + place_of(info.Label2).width,
            place_of(info.Label1).x + place_of(info.Label1).width);

  LOGFONTW title{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(info.Label1, WM_GETFONT, 0, 0)), sizeof title, &title);
  EXPECT_EQ(title.lfHeight, -27);
  EXPECT_EQ(title.lfWeight, FW_BOLD);
  LOGFONTW link{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(info.Label10, WM_GETFONT, 0, 0)), sizeof link, &link);
  EXPECT_TRUE(link.lfUnderline);
  EXPECT_EQ(link.lfHeight, -11);

  EXPECT_EQ(place_of(info.Bevel1).x, 16);
  EXPECT_EQ(place_of(info.Bevel1).y, 144);
  EXPECT_EQ(place_of(info.Bevel1).width, 269);
  EXPECT_EQ(place_of(info.Bevel2).y, 298);
  EXPECT_EQ(place_of(info.AdvPicture2->hwnd()), (place{102, 255, 85, 37}));
  EXPECT_EQ(place_of(info.Button1), (place{210, 317, 75, 25}));
  EXPECT_EQ(text_of(info.Button1), "Ok");

  // The picture: the stored donation button, 80 x 31.
  const SIZE image = info.AdvPicture2->image_size();
  EXPECT_EQ(image.cx, 80);
  EXPECT_EQ(image.cy, 31);
  // Its tooltip, the only one of the window.
  wchar_t hint[64] = {};
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = info.hwnd();
  tool.uId = reinterpret_cast<UINT_PTR>(info.AdvPicture2->hwnd());
  tool.lpszText = hint;
  ::SendMessageW(info.AdvPicture2->tooltip(), TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(std::wstring(hint), L"Internet-Link");
  EXPECT_EQ(::SendMessageW(info.AdvPicture2->tooltip(), TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST(InfoWindow, LinksOpenTheirTargetsAndOtherClicksNothing) {
  TfrmInfo info;
  std::vector<std::wstring> opened;
  info.open_link = [&](const std::wstring& target) { opened.push_back(target); };
  ::ShowWindow(info.hwnd(), SW_SHOWNA);
  auto click = [](HWND control) {
    ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  };
  for (HWND plain : {info.Label1, info.Label3, info.Label9, info.Bevel1}) click(plain);
  EXPECT_TRUE(opened.empty());
  click(info.Label10);
  click(info.Label12);
  click(info.AdvPicture2->hwnd());
  const std::vector<std::wstring> expected = {
      L"mailto:kontakt@rekuper.example",
      L"http://www.rekuper.example/",
      L"https://spenden.rekuper.example/cgi-bin/webscr?cmd=_xclick&business=spenden%40rekuper.example&no_shipping=0"
      L"&no_note=1&tax=0&currency_code=EUR&lc=DE&bn=PP%2dDonationsBF&charset=UTF%2d8",
  };
  EXPECT_EQ(opened, expected);
  EXPECT_TRUE(::IsWindowVisible(info.hwnd()));  // a link does not close the window

  // The links show the hand cursor.
  EXPECT_TRUE(::SendMessageW(info.hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(info.Label10),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_FALSE(::SendMessageW(info.hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(info.Label9),
                              MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
}

TEST(InfoWindow, ShowModalKeysAndPlace) {
  TfrmInfo info;
  HWND owner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
  HWND focus = nullptr;
  bool owner_enabled = true;
  bool open_after_escape = false;
  testing::timed_steps keys({
      [&] {
        focus = ::GetFocus();
        owner_enabled = ::IsWindowEnabled(owner) != FALSE;
        ::PostMessageW(info.Button1, WM_KEYDOWN, VK_ESCAPE, 0);
        ::PostMessageW(info.Button1, WM_KEYUP, VK_ESCAPE, 0);
        return true;
      },
      [&] {
        open_after_escape = info.showing() && ::IsWindowVisible(info.hwnd());
        ::PostMessageW(info.Button1, WM_KEYDOWN, VK_RETURN, 0);
        ::PostMessageW(info.Button1, WM_KEYUP, VK_RETURN, 0);
        return true;
      },
  });
  EXPECT_EQ(info.ShowModal(owner), TfrmInfo::mrCancel);
  EXPECT_TRUE(keys.done());
  EXPECT_EQ(focus, info.Button1);
  EXPECT_FALSE(owner_enabled);
  EXPECT_TRUE(open_after_escape);
  EXPECT_FALSE(::IsWindowVisible(info.hwnd()));
  EXPECT_TRUE(::IsWindowEnabled(owner));

  // Centred the first time; moved, it comes back where it was left.
  RECT box, desktop;
  ::GetWindowRect(info.hwnd(), &box);
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
  EXPECT_NEAR((box.left + box.right) / 2, (desktop.left + desktop.right) / 2, 1);
  EXPECT_NEAR((box.top + box.bottom) / 2, (desktop.top + desktop.bottom) / 2, 1);
  ::SetWindowPos(info.hwnd(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  testing::timed_steps close_box({[&] {
    ::PostMessageW(info.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box, as Alt+F4
    return true;
  }});
  EXPECT_EQ(info.ShowModal(owner), TfrmInfo::mrCancel);
  ::GetWindowRect(info.hwnd(), &box);
  EXPECT_EQ(box.left, 40);
  EXPECT_EQ(box.top, 30);
  ::DestroyWindow(owner);
}

}  // namespace
}  // namespace rekuper
