// The real main window, checked through the Windows API: places, texts,
// menu, tab order, the scan bar taking room, a run through "Los" and a close
// during a run.

#include "main_window.hpp"

#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include "product.hpp"
#include "quote.hpp"
#include "win32_file_system.hpp"
#include "win32_temp_folder.hpp"
#include "window_test_support.hpp"

namespace rekuper {
namespace {

using testing::place;
using testing::place_of;
using testing::text_of;

class MainWindow : public ::testing::Test {
 protected:
  MainWindow() : window(files) {
    ::ShowWindow(window.hwnd(), SW_SHOWNORMAL);
    ::UpdateWindow(window.hwnd());
    testing::drain_messages();
  }
  ~MainWindow() override {
    testing::drain_messages();
    // The window posts WM_QUIT when it is destroyed; it must not reach the next test.
    MSG quit;
    while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  win32::win32_file_system files;
  TfrmMain window;
};

TEST_F(MainWindow, ControlsStandWhereTheWindowWasDesigned) {
  RECT client;
  ::GetClientRect(window.hwnd(), &client);
  EXPECT_EQ(client.right, 474);
  EXPECT_EQ(client.bottom, 405);
  EXPECT_EQ(testing::text_of(window.hwnd()), "Rekuper Version " REKUPER_VERSION " - \xC2\xA9 2026 die Rekuper-Entwickler");

  struct expected {
    const char* name;
    HWND control;
    HWND parent;
    place where;
    const char* text;
  } controls[] = {
      {"Panel1", window.Panel1->hwnd(), window.hwnd(), {0, 0, 474, 141}, ""},
      {"edtInputVZ", window.edtInputVZ->hwnd(), window.Panel1->hwnd(), {130, 20, 334, 21}, ""},
      {"edtOutputVZ", window.edtOutputVZ->hwnd(), window.Panel1->hwnd(), {130, 47, 334, 21}, ""},
      {"RadioGroup1", window.RadioGroup1, window.Panel1->hwnd(), {130, 70, 334, 31}, ""},
      {"Button2", window.Button2, window.Panel1->hwnd(), {376, 107, 88, 25}, "Los"},
      {"Panel2", window.Panel2->hwnd(), window.hwnd(), {0, 141, 474, 245}, ""},
      {"Label3", window.Label3, window.Panel2->hwnd(), {1, 1, 472, 13}, ""},
      {"AdvProgressBar1", window.AdvProgressBar1->hwnd(), window.Panel2->hwnd(), {1, 14, 472, 18}, ""},
      {"Memo1", window.Memo1, window.Panel2->hwnd(), {1, 32, 472, 212}, ""},
      {"StatusBar1", window.StatusBar1, window.hwnd(), {0, 386, 474, 19}, ""},
  };
  for (const expected& c : controls) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(::GetParent(c.control), c.parent);
    EXPECT_EQ(place_of(c.control), c.where);
    EXPECT_EQ(text_of(c.control), c.text);
    EXPECT_TRUE(::IsWindowVisible(c.control));
  }
  EXPECT_FALSE(::IsWindowVisible(window.AdvProgressBar2->hwnd()));

  // Labels at their places, sized to their texts.
  EXPECT_EQ(text_of(window.Label1), "Ordner der CHK Dateien");
  EXPECT_EQ(place_of(window.Label1).x, 8);
  EXPECT_EQ(place_of(window.Label1).y, 23);
  EXPECT_EQ(text_of(window.Label2), "Ausgabe der Dateien");
  EXPECT_EQ(place_of(window.Label2).y, 50);
  // Label3 centres its caption.
  EXPECT_TRUE(::GetWindowLongW(window.Label3, GWL_STYLE) & SS_CENTER);

  // The edits: read-only, a "..." button of 16 pixels at the right end.
  for (const auto* edit : {window.edtInputVZ.get(), window.edtOutputVZ.get()}) {
    EXPECT_TRUE(::GetWindowLongW(edit->hwnd(), GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(text_of(edit->button()), "...");
    RECT inner;
    ::GetClientRect(edit->hwnd(), &inner);
    const place button = place_of(edit->button());
    EXPECT_EQ(button.width, 16);
    EXPECT_EQ(button.x + button.width, inner.right);
  }
  // The radio group: two items, "Kopieren" chosen.
  EXPECT_EQ(text_of(window.RadioGroup1Items[0]), "Kopieren");
  EXPECT_EQ(text_of(window.RadioGroup1Items[1]), "Verschieben");
  EXPECT_EQ(window.transfer_choice(), transfer::copy);
  EXPECT_GT(place_of(window.RadioGroup1Items[1]).x, place_of(window.RadioGroup1Items[0]).x);  // two columns
  // The memo scrolls both ways and wraps; the status bar shows one text with a size grip.
  const LONG memo = ::GetWindowLongW(window.Memo1, GWL_STYLE);
  EXPECT_TRUE((memo & WS_VSCROLL) && (memo & WS_HSCROLL) && (memo & ES_MULTILINE) && !(memo & ES_AUTOHSCROLL));
  EXPECT_FALSE(memo & ES_READONLY);
  EXPECT_TRUE(::SendMessageW(window.StatusBar1, SB_ISSIMPLE, 0, 0));
  EXPECT_TRUE(::GetWindowLongW(window.StatusBar1, GWL_STYLE) & SBARS_SIZEGRIP);

  // Tahoma 8 pt everywhere.
  LOGFONTW font{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(window.Label1, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_EQ(std::wstring(font.lfFaceName), L"Tahoma");
  EXPECT_EQ(font.lfHeight, -11);

  // The window shows the program's icon (MAINICON, 32 x 32).
  const auto icon = reinterpret_cast<HICON>(::SendMessageW(window.hwnd(), WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(reinterpret_cast<HICON>(::GetClassLongPtrW(window.hwnd(), GCLP_HICON)), icon);
  ICONINFO parts{};
  ASSERT_TRUE(::GetIconInfo(icon, &parts));
  BITMAP colour{};
  ::GetObjectW(parts.hbmColor, sizeof colour, &colour);
  EXPECT_EQ(colour.bmWidth, 32);
  EXPECT_EQ(colour.bmHeight, 32);
  ::DeleteObject(parts.hbmColor);
  ::DeleteObject(parts.hbmMask);

  // The bars start empty at 0 %.
  EXPECT_EQ(window.AdvProgressBar1->text(), L"0%");
  EXPECT_EQ(window.AdvProgressBar1->max(), 100);
}

TEST_F(MainWindow, MenuTabOrderAndFirstFocus) {
  HMENU bar = ::GetMenu(window.hwnd());
  ASSERT_EQ(::GetMenuItemCount(bar), 2);
  struct item {
    int menu;
    const wchar_t* menu_text;
    UINT id;
    const wchar_t* item_text;
  } items[] = {{0, L"Datei", TfrmMain::Beenden2, L"Beenden"}, {1, L"?", TfrmMain::Info2, L"Info"}};
  for (const item& it : items) {
    wchar_t text[64] = {};
    ::GetMenuStringW(bar, it.menu, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), it.menu_text);
    HMENU popup = ::GetSubMenu(bar, it.menu);
    ASSERT_EQ(::GetMenuItemCount(popup), 1);
    ::GetMenuStringW(popup, 0, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), it.item_text);  // no access letter
    EXPECT_EQ(::GetMenuItemID(popup, 0), it.id);
    EXPECT_EQ(::GetMenuDefaultItem(popup, FALSE, 0), it.id);  // drawn bold
  }

  ::SetForegroundWindow(window.hwnd());
  ::SendMessageW(window.hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(::GetFocus(), window.edtInputVZ->hwnd());

  // Enter presses "Los" when it has the focus, and nothing elsewhere; Escape does nothing.
  auto key = [](HWND to, WPARAM code) {
    MSG message{to, WM_KEYDOWN, code, 1, 0, {}};
    win32::dispatch_message(message);
    testing::drain_messages();
  };
  key(window.edtInputVZ->hwnd(), VK_RETURN);
  key(window.edtInputVZ->hwnd(), VK_ESCAPE);
  EXPECT_EQ(win32::window_text(window.Memo1), L"");
  ::SetFocus(window.Button2);
  key(window.Button2, VK_ESCAPE);
  EXPECT_EQ(win32::window_text(window.Memo1), L"");
  key(window.Button2, VK_RETURN);
  EXPECT_EQ(win32::window_text(window.Memo1), L"Bitte gib das Verzeichnis der CHK-Dateien an !!!\r\n");
  EXPECT_TRUE(::IsWindow(window.hwnd()));
  const HWND expected[] = {window.edtOutputVZ->hwnd(), window.Button2, window.RadioGroup1Items[0], window.Memo1,
                           window.edtInputVZ->hwnd()};
  HWND at = window.edtInputVZ->hwnd();
  for (HWND next : expected) {
    at = ::GetNextDlgTabItem(window.hwnd(), at, FALSE);
    EXPECT_EQ(at, next) << testing::text_of(at);
  }
}

TEST_F(MainWindow, TheScanBarTakesRoomOnlyWhileShown) {
  const place memo = place_of(window.Memo1);
  window.AdvProgressBar2->set_visible(true);
  EXPECT_EQ(place_of(window.AdvProgressBar2->hwnd()), (place{1, 32, 472, 18}));
  EXPECT_EQ(place_of(window.Memo1), (place{1, 50, 472, memo.height - 18}));
  window.AdvProgressBar2->set_visible(false);
  EXPECT_EQ(place_of(window.Memo1), memo);

  // Resizing: Panel1's controls stay, the rest follows the window.
  RECT frame;
  ::GetWindowRect(window.hwnd(), &frame);
  ::SetWindowPos(window.hwnd(), nullptr, 0, 0, frame.right - frame.left + 100, frame.bottom - frame.top + 50,
                 SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(place_of(window.Memo1), (place{1, 32, 572, 262}));
  EXPECT_EQ(place_of(window.Button2), (place{376, 107, 88, 25}));
  EXPECT_EQ(place_of(window.StatusBar1), (place{0, 436, 574, 19}));
}

// The one text of a status bar in simple mode (some versions of the control
// give it as part 0, others as the simple part).
std::string simple_status_text(HWND bar) {
  for (WPARAM part : {WPARAM{SB_SIMPLEID}, WPARAM{0}}) {
    wchar_t text[256] = {};
    ::SendMessageW(bar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text));
    if (text[0] != 0) return win32::to_utf8(text);
  }
  return {};
}

// What the screen shows at a point of a window.
COLORREF pixel_at(HWND window, int x, int y) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = ::GetDC(window);
  const COLORREF colour = ::GetPixel(dc, x, y);
  ::ReleaseDC(window, dc);
  return colour;
}

TEST_F(MainWindow, TheBarsAreFilledInTheColoursOfTheirLevel) {
  win32::level_bar& bar = *window.AdvProgressBar1;
  struct level {
    int position;
    const wchar_t* text;
    COLORREF top;  // the fill's colour at its top
  } levels[] = {
      {30, L"30%", RGB(0x00, 0xFF, 0x00)},
      {75, L"75%", RGB(0xFF, 0xFF, 0x00)},
      {95, L"95%", RGB(0xFF, 0xA9, 0x53)},
      {100, L"100%", RGB(0xFF, 0x00, 0x00)},
  };
  bar.set_max(100);
  for (const level& l : levels) {
    bar.set_position(l.position);
    EXPECT_EQ(bar.text(), l.text);
    EXPECT_EQ(pixel_at(bar.hwnd(), 5, 1), l.top) << l.position;                            // filled
    EXPECT_EQ(pixel_at(bar.hwnd(), 470 * l.position / 100 - 3, 1), l.top) << l.position;   // to its share
    if (l.position < 100) EXPECT_EQ(pixel_at(bar.hwnd(), 468, 2), RGB(0xFF, 0xFF, 0xFF));  // the rest white
    EXPECT_EQ(pixel_at(bar.hwnd(), 0, 0), ::GetSysColor(COLOR_BTNFACE));                   // a rounded corner
    EXPECT_EQ(pixel_at(bar.hwnd(), 236, 0), RGB(0x80, 0x80, 0x80));                        // the border
  }
  bar.set_position(0);
  EXPECT_EQ(pixel_at(bar.hwnd(), 5, 2), RGB(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(bar.text(), L"0%");
}

std::wstring crlf_lines(const std::vector<std::string>& lines) {
  std::wstring text;
  for (const std::string& line : lines) text += win32::to_wide(line) + L"\r\n";
  return text;
}

TEST_F(MainWindow, LosRunsOverTheFolderAndLogsInTheMemo) {
  testing::win32_temp_folder in, out;
  in.write(L"FILE0000.CHK", "\xFF\xD8\xFF\xE0 a picture");
  in.write(L"FILE0001.CHK", "nothing known");
  in.write(L"FILE0002.CHK", "%PDF-1.4");

  // Without folders: the messages come under the log there is.
  ::SendMessageW(window.Button2, BM_CLICK, 0, 0);
  window.edtInputVZ->set_text(in.wide());
  ::SendMessageW(window.Button2, BM_CLICK, 0, 0);
  EXPECT_EQ(win32::window_text(window.Memo1), crlf_lines({"Bitte gib das Verzeichnis der CHK-Dateien an !!!",
                                                          "Bitte gib das Ausgabeverzeichnis an !!!"}));

  window.edtOutputVZ->set_text(out.wide());
  ::SendMessageW(window.Button2, BM_CLICK, 0, 0);
  const std::string separator(26, '-');
  EXPECT_EQ(win32::window_text(window.Memo1),
            crlf_lines({"Geht los...", separator, "3 .CHK Dateien im VZ gefunden!",
                        " --> FILE0000.CHK als .jpg identifiziert", " --> FILE0002.CHK als .pdf identifiziert",
                        separator, "Statistik", "CHK-Dateien: 3", "davon identifiziert: 2",
                        "Quote: " + quote_text(2, 3, locale_decimal_point()) + " %", separator, "Ende :)",
                        "P.S. Hoffentlich konnte ich dir helfen!"}));
  EXPECT_EQ(text_of(window.Label3), "Bearbeite Datei 3 von 3");
  EXPECT_EQ(window.AdvProgressBar1->position(), 3);
  EXPECT_EQ(window.AdvProgressBar1->text(), L"100%");
  EXPECT_FALSE(::IsWindowVisible(window.AdvProgressBar2->hwnd()));
  EXPECT_TRUE(::IsWindowEnabled(window.Button2));
  EXPECT_EQ(out.names(), (std::vector<std::string>{"FILE0000.CHK.jpg", "FILE0002.CHK.pdf"}));

  // "Verschieben" chosen by a click on it: the files move.
  ::SendMessageW(window.RadioGroup1Items[1], BM_CLICK, 0, 0);
  EXPECT_EQ(window.transfer_choice(), transfer::move);
  for (const auto& name : out.names()) ::DeleteFileW(out.at(win32::to_wide(name)).c_str());
  ::SendMessageW(window.Button2, BM_CLICK, 0, 0);
  EXPECT_EQ(in.names(), std::vector<std::string>{"FILE0001.CHK"});
  EXPECT_EQ(out.names().size(), 2u);
}

TEST_F(MainWindow, DuringARunLosIsOffAndACloseWaitsForTheEnd) {
  testing::win32_temp_folder in, out;
  // An executable head starts a scan of the whole file: the run lasts and
  // handles messages between the blocks.
  in.write(L"FILE0000.CHK", "MZ" + std::string(4 << 20, '\0'));
  for (int i = 1; i < 4; ++i) in.write(L"FILE000" + std::to_wstring(i) + L".CHK", "%PDF-1.4");
  window.edtInputVZ->set_text(in.wide());
  window.edtOutputVZ->set_text(out.wide());
  window.engine().set_scan_chunk_size(4096);

  const HWND handle = window.hwnd();
  bool los_was_off = false;
  std::string status_text;
  testing::timed_steps during_run({[&] {
    if (!window.AdvProgressBar2->visible()) return false;  // the scan of FILE0000.CHK
    los_was_off = !::IsWindowEnabled(window.Button2);
    ::SendMessageW(window.Button2, BM_CLICK, 0, 0);  // no second run
    status_text = simple_status_text(window.StatusBar1);
    ::PostMessageW(handle, WM_CLOSE, 0, 0);
    return true;
  }});
  ::SendMessageW(window.Button2, BM_CLICK, 0, 0);

  EXPECT_TRUE(during_run.done());
  EXPECT_TRUE(los_was_off);
  EXPECT_EQ(status_text, "Prüfe auf Executeables...");
  EXPECT_TRUE(window.close_pending());
  EXPECT_EQ(window.engine().totals().entries, 4);
  EXPECT_EQ(window.engine().totals().identified, 3);
  EXPECT_EQ(out.names().size(), 3u);  // the run went on to its end
  EXPECT_FALSE(::IsWindow(handle));   // and then the window closed
  MSG quit;
  EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
}  // namespace rekuper
