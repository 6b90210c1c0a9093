#pragma once
// SIGTERM and SIGHUP (a desktop logging out, a kill) end the window program
// the clean way: a run in progress abandons its current transfer, leaving no
// temporary file and the source untouched, writes its last lines, and then
// the program quits. SIGXFSZ is ignored, so that a file grown past the limit
// of the file size fails its write instead of ending the program.

class QCoreApplication;

namespace rekuper {

class file_system;

// For the rest of the process; the runs are those over `files`.
void quit_on_termination_signals(QCoreApplication& application, file_system& files);

}  // namespace rekuper
