// SIGTERM (as a desktop sends when it logs out) to the window program in
// the middle of a run: the run abandons its transfer, ends its log, and the
// program quits once the run has returned.

#include <signal.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include "chk_samples.hpp"
#include "linux_file_system.hpp"
#include "recording_view.hpp"
#include "recovery.hpp"
#include "temp_folder.hpp"
#include "termination_signals.hpp"

class termination_test : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void sigterm_during_a_run_abandons_it_and_quits() {
    rekuper::testing::temp_folder dir;
    const std::string in = dir.folder("in"), out = dir.folder("out");
    rekuper::testing::write_file(in + "/A.CHK", rekuper::testing::pdf_sample());
    rekuper::testing::write_file(in + "/B.CHK", rekuper::testing::office_sample(8 << 20, 7 << 20));
    rekuper::testing::write_file(in + "/C.CHK", rekuper::testing::pdf_sample());

    rekuper::linux_file_system files;
    rekuper::quit_on_termination_signals(*qApp, files);
    rekuper::testing::recording_view view;
    view.input = in;
    view.output = out;
    int rounds = 0;
    view.on_process_messages = [&] {
      if (++rounds == 3) ::raise(SIGTERM);  // A.CHK is done
      QCoreApplication::processEvents();
    };
    rekuper::recovery run(view, files);
    QTimer::singleShot(0, [&] { run.run(); });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(7); });  // no quit: a failure, not a hang
    QCOMPARE(QCoreApplication::exec(), 0);

    QVERIFY(run.totals().abandoned);
    QCOMPARE(run.totals().entries, std::int64_t{1});
    QVERIFY(std::find(view.log.begin(), view.log.end(), " !!! Abgebrochen") != view.log.end());
    QCOMPARE(view.log.back(), std::string(26, '-'));
    QCOMPARE(dir.names("out"), std::vector<std::string>{"A.CHK.pdf"});

    struct sigaction current {};
    QCOMPARE(::sigaction(SIGXFSZ, nullptr, &current), 0);
    QVERIFY(current.sa_handler == SIG_IGN);
  }
};

QTEST_MAIN(termination_test)
#include "termination_test.moc"
