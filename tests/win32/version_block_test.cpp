// The version block of rekuper.exe, read back as Windows reads it.

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "window_test_support.hpp"

namespace rekuper {
namespace {

TEST(VersionBlock, FixedPartStringsAndTranslation) {
  const std::wstring program = testing::windows_path(REKUPER_EXE);
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0u) << testing::text_of(nullptr);
  std::vector<char> block(size);
  ASSERT_TRUE(::GetFileVersionInfoW(program.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  constexpr DWORD version_ms = (REKUPER_VERSION_MAJOR << 16) | REKUPER_VERSION_MINOR;
  constexpr DWORD version_ls = (REKUPER_VERSION_PATCH << 16) | REKUPER_VERSION_TWEAK;
  EXPECT_EQ(fixed->dwFileVersionMS, version_ms);
  EXPECT_EQ(fixed->dwFileVersionLS, version_ls);
  EXPECT_EQ(fixed->dwProductVersionMS, version_ms);
  EXPECT_EQ(fixed->dwProductVersionLS, version_ls);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  struct translation {
    WORD language, code_page;
  }* translations = nullptr;
  ASSERT_TRUE(
      ::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length));
  ASSERT_EQ(length, sizeof(translation));
  EXPECT_EQ(translations->language, 0x0407);
  EXPECT_EQ(translations->code_page, 1252);

  const struct {
    const wchar_t* field;
    const wchar_t* value;
  } strings[] = {
      {L"FileVersion", L"" REKUPER_FULL_VERSION},
      {L"ProductVersion", L"" REKUPER_VERSION},
      {L"ProductName", L"Rekuper - Wiederherstellen von CHK-Dateien"},
      {L"FileDescription", L"rekuper.exe"},
      {L"InternalName", L"rekuper"},
      {L"OriginalFilename", L"rekuper.exe"},
      {L"Comments", L"Ich hoffe, das Tool kann dir helfen :)"},
      {L"CompanyName", L"die Rekuper-Entwickler"},
      {L"LegalCopyright", L"\u00A9 2026 die Rekuper-Entwickler"},
      {L"LegalTrademarks", L"die Rekuper-Entwickler"},
  };
  for (const auto& s : strings) {
    wchar_t* value = nullptr;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040704E4\\") + s.field;
    ASSERT_TRUE(::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
        << win32::to_utf8(s.field);
    EXPECT_EQ(std::wstring(value), s.value) << win32::to_utf8(s.field);
  }
}

TEST(VersionBlock, TheIconIsOne32By32ImageWithMask) {
  const std::wstring program = testing::windows_path(REKUPER_EXE);
  HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  HRSRC group = ::FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
  ASSERT_NE(group, nullptr);
  const auto* directory = static_cast<const WORD*>(::LockResource(::LoadResource(module, group)));
  ASSERT_EQ(directory[2], 1);  // one image
  const auto* entry = reinterpret_cast<const BYTE*>(directory + 3);
  EXPECT_EQ(entry[0], 32);                                   // width
  EXPECT_EQ(entry[1], 32);                                   // height
  EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 32);  // bits per pixel
  const WORD image_id = *reinterpret_cast<const WORD*>(entry + 12);
  HRSRC image = ::FindResourceW(module, MAKEINTRESOURCEW(image_id), MAKEINTRESOURCEW(3) /* RT_ICON */);
  ASSERT_NE(image, nullptr);
  // A 40-byte header, 32 x 32 x 4 bytes of colour, then the mask of 32 rows of 4 bytes.
  EXPECT_EQ(::SizeofResource(module, image), 40u + 32 * 32 * 4 + 32 * 4);
  ::FreeLibrary(module);
}

}  // namespace
}  // namespace rekuper
