#pragma once
// The console events of rekuper-cli.exe: Ctrl+C and Ctrl+Break raise the
// flag of interrupt.hpp and let the run end its log; closing the console,
// logging off and shutting down do the same and hold the process until the
// run has ended (the system ends the process when the handler returns).

#include <windows.h>

namespace rekuper::cli {

BOOL WINAPI on_console_event(DWORD event);

}  // namespace rekuper::cli
