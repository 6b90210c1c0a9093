#include "termination_signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>

#include "file_system.hpp"

namespace rekuper {

namespace {

std::atomic<bool> termination_requested{false};
int wake_pipe[2] = {-1, -1};  // the handler wakes the event loop through it

extern "C" void on_termination(int) {
  termination_requested.store(true, std::memory_order_relaxed);
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_pipe[1], &byte, 1);
}

}  // namespace

void quit_on_termination_signals(QCoreApplication& application, file_system& files) {
  files.set_abandon_flag(&termination_requested);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);

  if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(wake_pipe[0], QSocketNotifier::Read, &application);
  QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
    char bytes[16];
    while (::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
    // A run in progress sees the request and ends first; the event loop
    // then ends once the run has returned.
    QCoreApplication::quit();
  });

  struct sigaction stop {};
  stop.sa_handler = on_termination;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  for (const int signal_number : {SIGTERM, SIGHUP}) ::sigaction(signal_number, &stop, nullptr);
}

}  // namespace rekuper
