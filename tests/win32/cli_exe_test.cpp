// rekuper-cli.exe run as a child process on generated folders.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "quote.hpp"
#include "wide_text.hpp"
#include "win32_temp_folder.hpp"

namespace rekuper {
namespace {

using testing::win32_temp_folder;

struct outcome {
  DWORD exit_code = 0;
  std::string out;
  std::string err;
};

std::wstring program_path() {
  std::wstring path = win32::to_wide(REKUPER_CLI);
  if (!path.empty() && path[0] == L'/') path = L"Z:" + path;  // a path of the Linux build tree under Wine
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

std::string drain(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

// Runs the program with the arguments (quoted), stdout and stderr captured.
outcome run_cli(const std::vector<std::wstring>& args) {
  std::wstring command = L"\"" + program_path() + L"\"";
  for (const std::wstring& arg : args) command += L" \"" + arg + L"\"";
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out_read, out_write, err_read, err_write;
  ::CreatePipe(&out_read, &out_write, &inherit, 0);
  ::CreatePipe(&err_read, &err_write, &inherit, 0);
  ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process{};
  outcome result;
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &process);
  ::CloseHandle(out_write);
  ::CloseHandle(err_write);
  EXPECT_TRUE(started) << win32::to_utf8(command);
  if (started) {
    result.out = drain(out_read);  // the log of a small run fits the pipe's buffer
    result.err = drain(err_read);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &result.exit_code);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
  }
  ::CloseHandle(out_read);
  ::CloseHandle(err_read);
  return result;
}

TEST(Win32Cli, RunsOverAFolderWithTheLogAsUtf8OnStdout) {
  win32_temp_folder in, out;
  const std::wstring input = in.at(L"Größe");
  ::CreateDirectoryW(input.c_str(), nullptr);
  auto write = [&](const wchar_t* name, std::string_view bytes) {
    HANDLE file = ::CreateFileW((input + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
  };
  write(L"FILE0000.CHK", "\xFF\xD8\xFF\xE0");
  write(L"FILE0001.CHK", "unknown");
  write(L"Straße.CHK", "%PDF-1.7");

  const outcome copied = run_cli({input, out.wide()});
  const std::string separator(26, '-');
  const std::string expected = "Geht los...\n" + separator + "\n3 .CHK Dateien im VZ gefunden!\n" +
                               " --> FILE0000.CHK als .jpg identifiziert\n" +
                               " --> Stra\xC3\x9F"
                               "e.CHK als .pdf identifiziert\n" +
                               separator + "\nStatistik\nCHK-Dateien: 3\ndavon identifiziert: 2\nQuote: 66" +
                               locale_decimal_point() + "67 %\n" + separator +
                               "\nEnde :)\nP.S. Hoffentlich konnte ich dir helfen!\n";
  EXPECT_EQ(copied.out, expected);
  EXPECT_EQ(copied.exit_code, 0u) << copied.err;
  EXPECT_EQ(out.names(), (std::vector<std::string>{"FILE0000.CHK.jpg",
                                                   "Stra\xC3\x9F"
                                                   "e.CHK.pdf"}));

  // Moving onto the targets that are now there fails for both: status 1.
  const outcome moved = run_cli({L"--move", input, out.wide()});
  EXPECT_EQ(moved.exit_code, 1u);
  EXPECT_NE(moved.out.find(" !!! Verschieben fehlgeschlagen: Zieldatei existiert bereits\n"), std::string::npos)
      << moved.out;
}

TEST(Win32Cli, UsageErrorsAndHelp) {
  const outcome none = run_cli({});
  EXPECT_EQ(none.exit_code, 2u);
  EXPECT_NE(none.err.find("Aufruf: rekuper-cli [OPTIONEN] EINGABE... AUSGABE"), std::string::npos) << none.err;
  EXPECT_TRUE(none.out.empty());

  const outcome help = run_cli({L"--help"});
  EXPECT_EQ(help.exit_code, 0u);
  EXPECT_NE(help.out.find("zurück"), std::string::npos);  // UTF-8 bytes, as on Linux

  const outcome version = run_cli({L"--version"});
  EXPECT_EQ(version.out, "rekuper-cli " REKUPER_VERSION "\n");
}

TEST(Win32Cli, SeveralFoldersWithSubfoldersSortedByTypeAndAReport) {
  win32_temp_folder disk, out, reports;
  for (const wchar_t* name : {L"FOUND.000", L"FOUND.001", L"FOUND.001\\deep"}) disk.make_folder(name);
  disk.write(L"FOUND.000\\FILE0000.CHK", "\xFF\xD8\xFF\xE0");
  disk.write(L"FOUND.001\\FILE0000.CHK", "\xFF\xD8\xFF\xE0");
  disk.write(L"FOUND.001\\deep\\FILE0001.CHK", "%PDF-1.7");
  const std::wstring report = reports.at(L"R.CSV");  // any letter case

  const outcome run = run_cli(
      {L"--recursive", L"--by-type", L"--report", report, disk.at(L"FOUND.000"), disk.at(L"FOUND.001"), out.wide()});
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  EXPECT_NE(run.out.find("3 .CHK Dateien im VZ gefunden!\n --> FOUND.000/FILE0000.CHK als .jpg identifiziert\n"
                         " --> FOUND.001/FILE0000.CHK als .jpg identifiziert\n"
                         " --> FOUND.001/deep/FILE0001.CHK als .pdf identifiziert\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(out.read(L"jpg\\FOUND.000\\FILE0000.CHK.jpg"), "\xFF\xD8\xFF\xE0");
  EXPECT_EQ(out.read(L"jpg\\FOUND.001\\FILE0000.CHK.jpg"), "\xFF\xD8\xFF\xE0");
  EXPECT_EQ(out.read(L"pdf\\FOUND.001\\deep\\FILE0001.CHK.pdf"), "%PDF-1.7");

  EXPECT_EQ(reports.names(), std::vector<std::string>{"R.CSV"});
  const std::string csv = reports.read(L"R.CSV");
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "filename,filesize,modified,ext,basis,action,target,error");
  EXPECT_NE(csv.find("\r\nFOUND.001/deep/FILE0001.CHK,8,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",pdf,26,copied,pdf/FOUND.001/deep/FILE0001.CHK.pdf,\r\n"), std::string::npos) << csv;
}

}  // namespace
}  // namespace rekuper
