// The real main window, checked through the Windows API against what it must
// show: places, texts, fonts, the menu and its options, tab order, the scan
// bar taking room, a run through "Los", the report's item and a close during
// a run.

#include "main_window.hpp"

#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <algorithm>
#include <clocale>
#include <utility>

#include "win32_file_system.hpp"
#include "win32_temp_folder.hpp"
#include "window_expectations.hpp"
#include "window_fonts.hpp"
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

std::string simple_status_text(HWND bar);

// What a control of the main window shows, as the user reads it.
std::string shown_text(const TfrmMain& window, HWND control) {
  if (control == window.AdvProgressBar1->hwnd()) return win32::to_utf8(window.AdvProgressBar1->text());
  if (control == window.AdvProgressBar2->hwnd()) return win32::to_utf8(window.AdvProgressBar2->text());
  if (control == window.StatusBar1) return simple_status_text(control);
  return text_of(control);
}

LOGFONTW font_of(HWND control) {
  LOGFONTW font{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

void check_font(HWND control, const testing::expected_font& expected, std::string_view name) {
  if (expected.face.empty()) return;
  const LOGFONTW font = font_of(control);
  EXPECT_EQ(win32::to_utf8(font.lfFaceName), expected.face) << name;
  EXPECT_EQ(font.lfHeight, -expected.pixels) << name;
  EXPECT_EQ(font.lfWeight >= FW_BOLD, expected.bold) << name;
  EXPECT_EQ(font.lfUnderline != 0, expected.underline) << name;
}

// Every control against what it must show: its parent, where it stands in
// the parent's client area, its text, its font and whether it is shown.
void check_controls(const TfrmMain& window, int dw = 0, int dh = 0, bool scan_bar_shown = false) {
  for (const testing::expected_control& at_start : testing::main_window_controls) {
    const testing::expected_control e = testing::main_control_after(at_start, dw, dh, scan_bar_shown);
    SCOPED_TRACE(std::string(e.name));
    HWND control = window.control(e.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(::GetParent(control), e.parent.empty() ? window.hwnd() : window.control(e.parent));
    const place where = place_of(control);
    if (e.width == 0) {
      EXPECT_EQ(where.x, e.x);
      EXPECT_EQ(where.y, e.y);
      const SIZE text = win32::text_extent(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)),
                                           win32::to_wide(e.text));
      EXPECT_GE(where.width, text.cx);
    } else {
      EXPECT_EQ(where, (place{e.x, e.y, e.width, e.height}));
    }
    EXPECT_EQ(shown_text(window, control), e.text);
    EXPECT_EQ(::IsWindowVisible(control) != FALSE, e.shown);
    check_font(control, e.font, e.name);
  }
}

TEST_F(MainWindow, ControlsStandWhereTheWindowWasDesigned) {
  RECT client;
  ::GetClientRect(window.hwnd(), &client);
  EXPECT_EQ(client.right, testing::main_client_width);
  EXPECT_EQ(client.bottom, testing::main_client_height);
  EXPECT_EQ(text_of(window.hwnd()), testing::main_caption);
  check_controls(window);

  // Label3 centres its caption.
  EXPECT_TRUE(::GetWindowLongW(window.Label3, GWL_STYLE) & SS_CENTER);
  // The edits: read-only, a "..." button of 16 pixels at the right end.
  for (const auto* edit : {window.edtInputVZ, window.edtOutputVZ}) {
    EXPECT_TRUE(::GetWindowLongW(edit->hwnd(), GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(text_of(edit->button()), testing::edit_button_text);
    RECT inner;
    ::GetClientRect(edit->hwnd(), &inner);
    const place button = place_of(edit->button());
    EXPECT_EQ(button.width, testing::edit_button_width);
    EXPECT_EQ(button.x + button.width, inner.right);
  }
  // The radio group: two items side by side, "Kopieren" chosen.
  for (int index = 0; index < 2; ++index)
    EXPECT_EQ(text_of(window.RadioGroup1Items[index]), testing::transfer_items[index]);
  EXPECT_EQ(window.transfer_choice(), transfer::copy);
  EXPECT_GT(place_of(window.RadioGroup1Items[1]).x, place_of(window.RadioGroup1Items[0]).x);
  check_font(window.RadioGroup1Items[0], testing::tahoma, "Kopieren");
  // The memo scrolls both ways and wraps; the status bar shows one text with a size grip.
  const LONG memo = ::GetWindowLongW(window.Memo1, GWL_STYLE);
  EXPECT_TRUE((memo & WS_VSCROLL) && (memo & WS_HSCROLL) && (memo & ES_MULTILINE) && !(memo & ES_AUTOHSCROLL));
  EXPECT_FALSE(memo & ES_READONLY);
  EXPECT_TRUE(::SendMessageW(window.StatusBar1, SB_ISSIMPLE, 0, 0));
  EXPECT_TRUE(::GetWindowLongW(window.StatusBar1, GWL_STYLE) & SBARS_SIZEGRIP);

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
  // The caption and the taskbar take the image of their own size.
  const auto small = reinterpret_cast<HICON>(::SendMessageW(window.hwnd(), WM_GETICON, ICON_SMALL, 0));
  ASSERT_NE(small, nullptr);
  ASSERT_TRUE(::GetIconInfo(small, &parts));
  ::GetObjectW(parts.hbmColor, sizeof colour, &colour);
  EXPECT_EQ(colour.bmWidth, ::GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(colour.bmHeight, ::GetSystemMetrics(SM_CYSMICON));
  ::DeleteObject(parts.hbmColor);
  ::DeleteObject(parts.hbmMask);

  // The bars start empty, from 0 to 100.
  EXPECT_EQ(window.AdvProgressBar1->max(), 100);
  EXPECT_EQ(window.AdvProgressBar1->position(), 0);
}

TEST_F(MainWindow, TheMenuAsDesigned) {
  HMENU bar = ::GetMenu(window.hwnd());
  ASSERT_EQ(::GetMenuItemCount(bar), static_cast<int>(std::size(testing::main_menu)));
  for (int m = 0; m < ::GetMenuItemCount(bar); ++m) {
    const testing::expected_menu& menu = testing::main_menu[m];
    wchar_t text[64] = {};
    ::GetMenuStringW(bar, static_cast<UINT>(m), text, 64, MF_BYPOSITION);
    EXPECT_EQ(win32::to_utf8(text), menu.text);  // no access letter
    HMENU popup = ::GetSubMenu(bar, m);
    ASSERT_EQ(::GetMenuItemCount(popup), static_cast<int>(menu.items.size()));
    for (int i = 0; i < ::GetMenuItemCount(popup); ++i) {
      const testing::expected_item& e = menu.items[static_cast<std::size_t>(i)];
      SCOPED_TRACE(std::string(menu.text) + " > " + std::string(e.text));
      MENUITEMINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
      ASSERT_TRUE(::GetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &info));
      EXPECT_EQ((info.fType & MFT_SEPARATOR) != 0, e.kind == testing::expected_item_kind::separator);
      EXPECT_FALSE(info.fState & MFS_CHECKED);
      if (e.kind == testing::expected_item_kind::separator) continue;
      text[0] = 0;
      ::GetMenuStringW(popup, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
      EXPECT_EQ(win32::to_utf8(text), e.text);
      EXPECT_EQ((info.fState & MFS_GRAYED) == 0, e.enabled);
      EXPECT_EQ((info.fState & MFS_DEFAULT) != 0, e.bold);  // drawn bold
    }
  }
  EXPECT_EQ(::GetMenuItemID(::GetSubMenu(bar, 0), 0), static_cast<UINT>(TfrmMain::Beenden2));
  EXPECT_EQ(::GetMenuItemID(::GetSubMenu(bar, 2), 0), static_cast<UINT>(TfrmMain::Info2));
}

bool same(const run_options& a, const run_options& b) { return a == b; }

// Each option item ticks and unticks itself; the ticked ones are the options.
TEST_F(MainWindow, TheOptionsAreTheTickedItems) {
  EXPECT_TRUE(same(window.options(), run_options{}));
  HMENU options = ::GetSubMenu(::GetMenu(window.hwnd()), 1);
  auto choose = [&](int position) {
    ::SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(::GetMenuItemID(options, position), 0), 0);
  };
  // Teilstücke zusammensetzen ticks another item: its test is below.
  bool run_options::*const fields[] = {&run_options::extended, &run_options::verify,    &run_options::join,
                                       &run_options::fsck_rec, &run_options::recursive, &run_options::by_type,
                                       &run_options::dry_run,  &run_options::hash};
  for (int position = 0; position < static_cast<int>(std::size(fields)); ++position) {
    if (fields[position] == &run_options::join) continue;
    choose(position);
    run_options only_this;
    only_this.*fields[position] = true;
    EXPECT_TRUE(same(window.options(), only_this)) << position;
    EXPECT_TRUE(::GetMenuState(options, static_cast<UINT>(position), MF_BYPOSITION) & MF_CHECKED);
    choose(position);
    EXPECT_TRUE(same(window.options(), run_options{})) << position;
  }
  choose(0);
  choose(6);
  EXPECT_TRUE(same(window.options(), run_options{.extended = true, .dry_run = true}));
}

// Teilstücke zusammensetzen, right after Dateien prüfen und kürzen: ticking
// it ticks that item too, unticking that item unticks it.
TEST_F(MainWindow, JoiningPiecesTicksCheckingFilesAndFollowsIt) {
  HMENU options = ::GetSubMenu(::GetMenu(window.hwnd()), 1);
  wchar_t text[64] = {};
  ::GetMenuStringW(options, 2, text, 64, MF_BYPOSITION);
  EXPECT_EQ(win32::to_utf8(text), "Teilstücke zusammensetzen");
  auto choose = [&](int position) {
    ::SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(::GetMenuItemID(options, position), 0), 0);
  };
  auto ticked = [&](int position) {
    return (::GetMenuState(options, static_cast<UINT>(position), MF_BYPOSITION) & MF_CHECKED) != 0;
  };
  EXPECT_FALSE(ticked(1) || ticked(2));
  choose(2);
  EXPECT_TRUE(ticked(1) && ticked(2));
  EXPECT_TRUE(same(window.options(), run_options{.verify = true, .join = true}));
  choose(1);
  EXPECT_FALSE(ticked(1) || ticked(2));
  EXPECT_TRUE(same(window.options(), run_options{}));
  choose(2);
  choose(2);
  EXPECT_TRUE(ticked(1) && !ticked(2));
  EXPECT_TRUE(same(window.options(), run_options{.verify = true}));
  choose(1);
}

// An option that implies another: ticking it ticks the other, unticking
// the other unticks it; unticking it leaves the other as it is.
TEST(MainWindowOptions, AnImpliedOptionFollowsInBothDirections) {
  static constexpr std::string_view first[] = {"first"};
  static constexpr option_row rows[] = {
      {.name = "first", .flag = "--first", .field = &run_options::recursive, .menu_text = "Erste"},
      {.name = "second", .flag = "--second", .field = &run_options::by_type, .menu_text = "Zweite", .implies = first},
  };
  win32::win32_file_system files;
  TfrmMain window(files, rows);
  HMENU options = ::GetSubMenu(::GetMenu(window.hwnd()), 1);
  wchar_t text[16] = {};
  ::GetMenuStringW(options, 1, text, 16, MF_BYPOSITION);
  EXPECT_EQ(win32::to_utf8(text), "Zweite");
  auto choose = [&](int position) {
    ::SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(::GetMenuItemID(options, position), 0), 0);
  };
  auto ticked = [&] {
    const auto at = [&](int position) {
      return (::GetMenuState(options, static_cast<UINT>(position), MF_BYPOSITION) & MF_CHECKED) != 0;
    };
    return std::pair(at(0), at(1));
  };
  choose(1);
  EXPECT_EQ(ticked(), std::pair(true, true));
  EXPECT_TRUE(window.options().recursive && window.options().by_type);
  choose(0);
  EXPECT_EQ(ticked(), std::pair(false, false));
  choose(1);
  choose(1);
  EXPECT_EQ(ticked(), std::pair(true, false));
  choose(0);
  choose(0);
  EXPECT_EQ(ticked(), std::pair(true, false));
  ::DestroyWindow(window.hwnd());
  testing::drain_messages();
  MSG quit;
  while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

// Enter, Escape and the Tab key as the window handles them.
void key(HWND to, WPARAM code) {
  MSG message{to, WM_KEYDOWN, code, 1, 0, {}};
  win32::dispatch_message(message);
  testing::drain_messages();
}

// The same with Shift held, as the thread's keyboard state tells it.
void shift_key(HWND to, WPARAM code) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  const BYTE before = keys[VK_SHIFT];
  keys[VK_SHIFT] |= 0x80;
  ::SetKeyboardState(keys);
  key(to, code);
  keys[VK_SHIFT] = before;
  ::SetKeyboardState(keys);
}

TEST_F(MainWindow, TabOrderAndFirstFocus) {
  ::SetForegroundWindow(window.hwnd());
  ::SendMessageW(window.hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(::GetFocus(), window.edtInputVZ->hwnd());

  // Enter presses "Los" when it has the focus, and nothing elsewhere; Escape does nothing.
  key(window.edtInputVZ->hwnd(), VK_RETURN);
  key(window.edtInputVZ->hwnd(), VK_ESCAPE);
  EXPECT_EQ(win32::window_text(window.Memo1), L"");
  ::SetFocus(window.Button2);
  key(window.Button2, VK_ESCAPE);
  EXPECT_EQ(win32::window_text(window.Memo1), L"");
  key(window.Button2, VK_RETURN);
  EXPECT_EQ(win32::window_text(window.Memo1), L"Bitte gib das Verzeichnis der CHK-Dateien an !!!\r\n");
  EXPECT_TRUE(::IsWindow(window.hwnd()));

  // The stops in the order of their tab positions; the radio group is its chosen item.
  std::vector<const testing::expected_control*> stops;
  for (const auto& c : testing::main_window_controls)
    if (c.tab_stop >= 0) stops.push_back(&c);
  std::sort(stops.begin(), stops.end(), [](auto* a, auto* b) { return a->tab_stop < b->tab_stop; });
  const auto stop_window = [&](const testing::expected_control* c) {
    return c->name == "RadioGroup1" ? window.RadioGroup1Items[0] : window.control(c->name);
  };
  HWND at = stop_window(stops.front());
  for (std::size_t i = 1; i <= stops.size(); ++i) {
    const HWND next = stop_window(stops[i % stops.size()]);
    at = ::GetNextDlgTabItem(window.hwnd(), at, FALSE);
    EXPECT_EQ(at, next) << text_of(at);
  }
}

// A screen reader announces each control by its name, not by "..." or
// nothing; each edit's label stands right before it among its siblings,
// where the accessibility layer looks for an edit's name, whatever the tab
// order made of the other controls.
TEST_F(MainWindow, ScreenReadersAnnounceTheControlsByName) {
  for (const testing::expected_name& e : testing::main_window_names)
    EXPECT_EQ(testing::accessible_name(window.control(e.control)), e.name);
  for (const testing::expected_name& e : testing::edit_button_names) {
    const win32::edit_with_button* edit = e.control == "edtInputVZ" ? window.edtInputVZ : window.edtOutputVZ;
    EXPECT_EQ(testing::accessible_name(edit->button()), e.name);
    EXPECT_EQ(text_of(edit->button()), testing::edit_button_text);  // the button still shows "..."
  }
  for (const testing::expected_label& e : testing::edit_labels)
    EXPECT_EQ(::GetWindow(window.control(e.control), GW_HWNDPREV), window.control(e.label)) << e.label;
}

// The log is a multi-line edit, which asks for every key; Tab and Shift+Tab
// still move on from it, and write nothing into the log.
TEST_F(MainWindow, TabAndShiftTabLeaveTheLog) {
  ::SetForegroundWindow(window.hwnd());
  ::SetFocus(window.Memo1);
  ASSERT_EQ(::GetFocus(), window.Memo1);
  key(window.Memo1, VK_TAB);
  EXPECT_EQ(::GetFocus(), window.edtInputVZ->hwnd());
  ::SetFocus(window.Memo1);
  shift_key(window.Memo1, VK_TAB);
  EXPECT_EQ(::GetFocus(), window.RadioGroup1Items[0]);
  EXPECT_EQ(win32::window_text(window.Memo1), L"");
  // Escape does nothing there either.
  ::SetFocus(window.Memo1);
  key(window.Memo1, VK_ESCAPE);
  MSG escape{window.Memo1, WM_CHAR, VK_ESCAPE, 1, 0, {}};
  win32::dispatch_message(escape);
  testing::drain_messages();
  EXPECT_TRUE(::IsWindow(window.Panel2->hwnd()));
  EXPECT_TRUE(::IsWindowVisible(window.hwnd()));
  EXPECT_EQ(win32::window_text(window.Memo1), L"");
  // Other keys still reach it.
  ::SetFocus(window.Memo1);
  MSG character{window.Memo1, WM_CHAR, L'x', 1, 0, {}};
  win32::dispatch_message(character);
  EXPECT_EQ(win32::window_text(window.Memo1), L"x");
}

TEST_F(MainWindow, TheScanBarTakesRoomOnlyWhileShown) {
  window.AdvProgressBar2->set_visible(true);
  check_controls(window, 0, 0, true);
  window.AdvProgressBar2->set_visible(false);
  check_controls(window);

  // Resizing: Panel1's controls stay, the rest follows the window.
  RECT frame;
  ::GetWindowRect(window.hwnd(), &frame);
  ::SetWindowPos(window.hwnd(), nullptr, 0, 0, frame.right - frame.left + 100, frame.bottom - frame.top + 50,
                 SWP_NOMOVE | SWP_NOZORDER);
  check_controls(window, 100, 50);
  window.AdvProgressBar2->set_visible(true);
  check_controls(window, 100, 50, true);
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
    EXPECT_EQ(pixel_at(bar.hwnd(), 5, 1), l.top) << l.position;                           // filled
    EXPECT_EQ(pixel_at(bar.hwnd(), 470 * l.position / 100 - 3, 1), l.top) << l.position;  // to its share
    if (l.position < 100) {
      EXPECT_EQ(pixel_at(bar.hwnd(), 468, 2), RGB(0xFF, 0xFF, 0xFF));  // the rest white
    }
    EXPECT_EQ(pixel_at(bar.hwnd(), 0, 0), ::GetSysColor(COLOR_BTNFACE));  // a rounded corner
    EXPECT_EQ(pixel_at(bar.hwnd(), 236, 0), RGB(0x80, 0x80, 0x80));       // the border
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
  std::setlocale(LC_NUMERIC, "C");  // the quote's decimal separator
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
                        separator, "Statistik", "CHK-Dateien: 3", "davon identifiziert: 2", "Quote: 66.67 %", separator,
                        "Ende :)", "P.S. Hoffentlich konnte ich dir helfen!"}));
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

// The window, handing each moment the run lets it handle messages to a test.
class hooked_window : public TfrmMain {
 public:
  using TfrmMain::TfrmMain;
  std::function<void()> on_messages;

  void process_messages() override {
    if (on_messages) on_messages();
    TfrmMain::process_messages();
  }
};

TEST(MainWindowRun, DuringARunLosIsOffAndACloseWaitsForTheEnd) {
  testing::shown_main_window<hooked_window> fixture;
  hooked_window& window = fixture.window;
  testing::win32_temp_folder in, out;
  // An executable head starts a scan of the whole file: the run lasts and
  // handles messages between the blocks.
  in.write(L"FILE0000.CHK", "MZ" + std::string(4 << 20, '\0'));
  for (int i = 1; i < 4; ++i) in.write(L"FILE000" + std::to_wstring(i) + L".CHK", "%PDF-1.4");
  window.edtInputVZ->set_text(in.wide());
  window.edtOutputVZ->set_text(out.wide());
  window.engine().set_scan_chunk_size(4096);

  const HWND handle = window.hwnd();
  bool seen = false, los_was_off = false;
  std::string status_text;
  window.on_messages = [&] {
    if (seen || !window.AdvProgressBar2->visible()) return;  // the scan of FILE0000.CHK
    seen = true;
    los_was_off = !::IsWindowEnabled(window.Button2);
    ::SendMessageW(window.Button2, BM_CLICK, 0, 0);  // no second run
    status_text = simple_status_text(window.StatusBar1);
    ::PostMessageW(handle, WM_CLOSE, 0, 0);
  };
  ::SendMessageW(window.Button2, BM_CLICK, 0, 0);

  EXPECT_TRUE(seen);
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

// The window, noting what it shows each time the run lets it handle messages.
class observed_window : public TfrmMain {
 public:
  using TfrmMain::TfrmMain;
  struct moment {
    std::string caption;  // Label3
    bool report_enabled;
  };
  std::vector<moment> moments;

  void process_messages() override {
    const UINT id = static_cast<UINT>(win32::menu_id(ui::menu_command::save_report));
    moments.push_back({text_of(Label3), (::GetMenuState(MainMenu1, id, MF_BYCOMMAND) & MF_GRAYED) == 0});
    TfrmMain::process_messages();
  }
};

using observed_fixture = testing::shown_main_window<observed_window>;

// Label3 is never reset: a new run shows the caption of the run before
// until its first entry is done.
TEST(MainWindowRun, TheCaptionOfTheLastRunStaysUntilTheFirstEntry) {
  observed_fixture fixture;
  observed_window& window = fixture.window;
  testing::win32_temp_folder in, out, second;
  in.write(L"FILE0000.CHK", "%PDF-1.4");
  second.write(L"FILE0005.CHK", "%PDF-1.4");
  second.write(L"FILE0006.CHK", "nothing known");
  window.edtInputVZ->set_text(in.wide());
  window.edtOutputVZ->set_text(out.wide());
  ::SendMessageW(window.Button2, BM_CLICK, 0, 0);
  EXPECT_EQ(text_of(window.Label3), "Bearbeite Datei 1 von 1");

  window.edtInputVZ->set_text(second.wide());
  window.moments.clear();
  ::SendMessageW(window.Button2, BM_CLICK, 0, 0);
  ASSERT_EQ(window.moments.size(), 4u);  // after the opening, the count and each entry
  EXPECT_EQ(window.moments[0].caption, "Bearbeite Datei 1 von 1");
  EXPECT_EQ(window.moments[1].caption, "Bearbeite Datei 1 von 1");
  EXPECT_EQ(window.moments[2].caption, "Bearbeite Datei 1 von 2");
  EXPECT_EQ(text_of(window.Label3), "Bearbeite Datei 2 von 2");
}

// "Bericht speichern..." waits for a run that got past its checks, is off
// while a run goes on, and hands the chosen file to the report's writer.
TEST(MainWindowRun, TheReportCanBeSavedOnceARunHasEnded) {
  observed_fixture fixture;
  observed_window& window = fixture.window;
  const UINT id = static_cast<UINT>(win32::menu_id(ui::menu_command::save_report));
  const auto enabled = [&] { return (::GetMenuState(window.MainMenu1, id, MF_BYCOMMAND) & MF_GRAYED) == 0; };
  int asked = 0;
  std::optional<std::wstring> answer;
  std::vector<std::string> written;
  window.ask_report_path = [&](HWND owner) {
    ++asked;
    EXPECT_EQ(owner, window.hwnd());
    return answer;
  };
  window.write_report = [&](const std::string& path) { written.push_back(path); };
  const auto choose = [&] { ::SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); };
  EXPECT_FALSE(enabled());
  ::SendMessageW(window.Button2, BM_CLICK, 0, 0);  // no folders: the run stops at its first check
  EXPECT_FALSE(enabled());
  choose();
  EXPECT_EQ(asked, 0);

  testing::win32_temp_folder in, out;
  in.write(L"FILE0000.CHK", "%PDF-1.4");
  window.edtInputVZ->set_text(in.wide());
  window.edtOutputVZ->set_text(out.wide());
  ::SendMessageW(window.Button2, BM_CLICK, 0, 0);
  ASSERT_FALSE(window.moments.empty());
  for (const auto& m : window.moments) EXPECT_FALSE(m.report_enabled);
  EXPECT_TRUE(enabled());
  choose();  // cancelled
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(written.empty());
  answer = out.at(L"Bericht.csv");
  choose();
  EXPECT_EQ(written, std::vector<std::string>{out.utf8_at(L"Bericht.csv")});
}

}  // namespace
}  // namespace rekuper
