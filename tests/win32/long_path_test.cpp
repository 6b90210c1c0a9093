// Paths towards Windows: the extended form for long paths and shares, and
// back to the form the user writes.

#include "long_path.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include "wide_text.hpp"
#include "win32_temp_folder.hpp"

namespace rekuper::win32 {
namespace {

TEST(LongPath, ExtendedFormOfDrivesAndSharesAndBackAgain) {
  const struct {
    std::wstring full, extended;
  } cases[] = {
      {L"C:\\FOUND.000\\FILE0000.CHK", L"\\\\?\\C:\\FOUND.000\\FILE0000.CHK"},
      {L"d:\\", L"\\\\?\\d:\\"},
      {L"C:/Daten/out", L"\\\\?\\C:\\Daten\\out"},
      {L"\\\\server\\share\\FOUND.000", L"\\\\?\\UNC\\server\\share\\FOUND.000"},
      {L"\\\\server\\share", L"\\\\?\\UNC\\server\\share"},
      {L"//server/share/x", L"\\\\?\\UNC\\server\\share\\x"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(is_full_path(c.full)) << to_utf8(c.full);
    EXPECT_EQ(extended_path(c.full), c.extended) << to_utf8(c.full);
    EXPECT_TRUE(is_literal_path(c.extended));
    EXPECT_EQ(extended_path(c.extended), c.extended);  // never twice
  }
  // Back to the user's form (slashes made backslashes on the way).
  EXPECT_EQ(display_path(L"\\\\?\\C:\\FOUND.000"), L"C:\\FOUND.000");
  EXPECT_EQ(display_path(L"\\\\?\\d:\\"), L"d:\\");
  EXPECT_EQ(display_path(L"\\\\?\\UNC\\server\\share\\FOUND.000"), L"\\\\server\\share\\FOUND.000");

  // Neither a drive nor a share: left as they are, both ways.
  for (const std::wstring path : {L"", L"FOUND.000", L"..\\x", L"\\FOUND.000", L"C:FOUND.000", L"C:", L"\\\\.\\COM1",
                                  L"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\x"}) {
    EXPECT_EQ(extended_path(path), path) << to_utf8(path);
    EXPECT_EQ(display_path(path), path) << to_utf8(path);
  }
  EXPECT_FALSE(is_full_path(L"\\FOUND.000"));
  EXPECT_FALSE(is_full_path(L"C:FOUND.000"));
  EXPECT_FALSE(is_full_path(L"\\\\?\\C:\\x"));  // literal, not a share
}

TEST(LongPath, OnlyPathsOfMaxPathOrMoreGoToTheSystemInTheExtendedForm) {
  const std::wstring short_path = L"C:\\FOUND.000\\FILE0000.CHK";
  EXPECT_EQ(system_path(short_path), short_path);
  const std::wstring longest_plain = L"C:\\" + std::wstring(plain_path_limit - 4, L'a');  // 259 characters
  EXPECT_EQ(system_path(longest_plain), longest_plain);
  const std::wstring one_more = longest_plain + L"b";
  EXPECT_EQ(system_path(one_more), L"\\\\?\\" + one_more);
  // A folder to be made needs the form from 248 characters on.
  const std::wstring folder_247 = L"C:\\" + std::wstring(244, L'f');
  EXPECT_EQ(system_path(folder_247, plain_new_folder_limit), folder_247);
  EXPECT_EQ(system_path(folder_247 + L"g", plain_new_folder_limit), L"\\\\?\\" + folder_247 + L"g");
  EXPECT_EQ(system_path(folder_247 + L"g"), folder_247 + L"g");

  // Made from the full path: "/", "." and ".." are not taken in the extended form.
  const std::wstring part(100, L'x');
  EXPECT_EQ(system_path(L"C:/" + part + L"/./" + part + L"/skipped/../" + part + L"/FILE0000.CHK"),
            L"\\\\?\\C:\\" + part + L"\\" + part + L"\\" + part + L"\\FILE0000.CHK");
  EXPECT_EQ(system_path(L"\\\\server\\share\\" + part + L"\\" + part + L"\\" + part),
            L"\\\\?\\UNC\\server\\share\\" + part + L"\\" + part + L"\\" + part);
  const std::wstring literal = L"\\\\?\\C:\\" + part + L"\\..\\" + part + L"\\" + part;
  EXPECT_EQ(system_path(literal), literal);  // as the user gave it
}

TEST(LongPath, ARelativePathIsMadeFullWhenItsFullPathIsLong) {
  testing::win32_temp_folder base;
  wchar_t before[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, before);
  std::wstring deep = base.wide();
  while (deep.size() < 200) {
    deep += L"\\" + std::wstring(20, L'd');
    ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr));
  }
  ASSERT_TRUE(::SetCurrentDirectoryW(deep.c_str()));
  const std::wstring relative = std::wstring(30, L'r') + L"\\" + std::wstring(40, L'r') + L"\\FILE0000.CHK";
  const std::wstring long_path = system_path(relative);
  const std::wstring short_path = system_path(L"FILE0000.CHK");
  ::SetCurrentDirectoryW(before);
  EXPECT_EQ(long_path, L"\\\\?\\" + deep + L"\\" + relative);
  EXPECT_EQ(short_path, L"FILE0000.CHK");
}

}  // namespace
}  // namespace rekuper::win32
