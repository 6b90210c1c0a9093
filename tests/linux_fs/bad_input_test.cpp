// Whole runs over folders that hold what a folder of lost clusters should
// not: strange names, names too long for their target, FIFOs, sockets,
// symlink loops, devices, folders, and very many entries. Each entry is
// counted, reported where it cannot be examined, and the run ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "chk_samples.hpp"
#include "linux_file_system.hpp"
#include "recording_view.hpp"
#include "recovery.hpp"
#include "run_log.hpp"
#include "temp_folder.hpp"
#include "watchdog.hpp"

namespace rekuper {
namespace {

using testing::bytes;
using testing::exists_entry;
using testing::jpeg_sample;
using testing::parse_run_log;
using testing::parsed_log;
using testing::pdf_sample;
using testing::read_file;
using testing::recording_view;
using testing::temp_folder;
using testing::watchdog;
using testing::write_file;

// The expected names hold one of these for the newline and one for each stray byte, so "\xFF\xFE"
// becomes two in a row.
const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD

// A socket file, bound by this process for as long as the object lives.
class bound_socket {
 public:
  explicit bound_socket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path has to leave room for its terminating zero, hence >= and not >: a path exactly as
    // long as sun_path is refused.
    if (fd_ < 0 || path.size() >= sizeof address.sun_path) throw std::runtime_error("no socket at " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Binding is what creates the socket's entry in the file system, so the entry exists once the
    // constructor has returned.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("cannot bind " + path);
  }
  // A copy would close the same descriptor a second time.
  bound_socket(const bound_socket&) = delete;
  bound_socket& operator=(const bound_socket&) = delete;
  ~bound_socket() { ::close(fd_); }

 private:
  int fd_;
};

// What the run is expected to make of an entry: an identified one gets one log line and a target,
// not_transferred gets the identified line and a failure line but no target, unreadable gets one
// line with its reason, and silent is counted without any line.
enum class outcome { identified, unreadable, silent, not_transferred };

// One row of the table: how the entry is made in the input folder, and what the log and the output
// folder must show for it afterwards.
struct bad_entry {
  std::string name;
  std::function<void(const std::string& path)> make;
  std::string shown;  // the name as the log shows it
  outcome expected;
  std::string detail;  // the extension, or the reason of the failure line
  // The default lets the rows without readable content leave it out; not_transferred uses it too,
  // to check that the source is unharmed.
  bytes content = {};  // of a file that is identified
};

// The content is captured by copy, because the samples passed in are temporaries that are gone
// before the maker is called.
std::function<void(const std::string&)> file_of(const bytes& content) {
  return [content](const std::string& path) { write_file(path, content); };
}

// The target is stored as given and need not exist, so ring_a.CHK can be made before ring_b.CHK. A
// relative target is resolved from the folder of the link. A failed ASSERT leaves only the lambda,
// not the test that calls it.
std::function<void(const std::string&)> symlink_to(std::string target) {
  return [target](const std::string& path) { ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path; };
}

// Linux file systems commonly allow 255 bytes for a name; ".jpg" would make this one 259, while
// the next one ends at exactly 251 + 4 = 255.
const std::string long_name = std::string(251, 'L') + ".CHK";    // 255 bytes: no room for an extension
const std::string longest_fit = std::string(247, 'M') + ".CHK";  // 251 bytes: ".jpg" just fits

// The socket row's maker keeps a reference to the caller's vector and puts the bound socket there,
// so the vector must outlive the calls of the makers.
std::vector<bad_entry> bad_entries(std::vector<std::unique_ptr<bound_socket>>& sockets) {
  return {
      {"new\nline.CHK", file_of(jpeg_sample()), "new" + replacement + "line.CHK", outcome::identified, ".jpg",
       jpeg_sample()},
      {"back\\slash.CHK", file_of(pdf_sample()), "back\\slash.CHK", outcome::identified, ".pdf", pdf_sample()},
      {"bad\xFF\xFEutf8.CHK", file_of(jpeg_sample()), "bad" + replacement + replacement + "utf8.CHK",
       outcome::identified, ".jpg", jpeg_sample()},
      {"  spaced .CHK", file_of(pdf_sample()), "  spaced .CHK", outcome::identified, ".pdf", pdf_sample()},
      {longest_fit, file_of(jpeg_sample()), longest_fit, outcome::identified, ".jpg", jpeg_sample()},
      {long_name, file_of(jpeg_sample()), long_name, outcome::not_transferred, "Name zu lang", jpeg_sample()},
      {"\xC3(fifo).CHK", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       replacement + "(fifo).CHK", outcome::unreadable, "keine reguläre Datei"},
      {"socket.CHK", [&sockets](const std::string& path) { sockets.push_back(std::make_unique<bound_socket>(path)); },
       "socket.CHK", outcome::unreadable, "keine reguläre Datei"},
      {"loop.CHK", symlink_to("loop.CHK"), "loop.CHK", outcome::unreadable, "zu viele symbolische Verknüpfungen"},
      {"ring_a.CHK", symlink_to("ring_b.CHK"), "ring_a.CHK", outcome::unreadable, "zu viele symbolische Verknüpfungen"},
      {"ring_b.CHK", symlink_to("ring_a.CHK"), "ring_b.CHK", outcome::unreadable, "zu viele symbolische Verknüpfungen"},
      {"zero.CHK", symlink_to("/dev/zero"), "zero.CHK", outcome::unreadable, "keine reguläre Datei"},
      {"urandom.CHK", symlink_to("/dev/urandom"), "urandom.CHK", outcome::unreadable, "keine reguläre Datei"},
      {"dangling.CHK", symlink_to("nowhere"), "dangling.CHK", outcome::unreadable, "Datei nicht gefunden"},
      {"dir.CHK",
       [](const std::string& path) {
         ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
         // Both inner files are recognisable samples, so a run that went into the folder would
         // betray itself by additional log lines or targets.
         write_file(path + "/inner.CHK", jpeg_sample());
         write_file(path + "/inner.pdf", pdf_sample());
       },
       "dir.CHK", outcome::silent, ""},
      {"link_to_dir.CHK", symlink_to("dir.CHK"), "link_to_dir.CHK", outcome::silent, ""},
      // The target is a file of its own: a moved link would point nowhere
      // from the output folder. The file the link leads to stays.
      {"link_to_pdf.CHK", symlink_to("document.pdf"), "link_to_pdf.CHK", outcome::identified, ".pdf", pdf_sample()},
  };
}

TEST(BadInput, EveryOddEntryIsCountedReportedAndLeftWhole) {
  for (int choice : {0, 1}) {
    SCOPED_TRACE(choice == 0 ? "copy" : "move");
    // Opening a FIFO without a writer can block and /dev/zero has no end, so a run that tried to
    // read such entries might not come back by itself.
    const watchdog guard("a run over odd entries");
    temp_folder root;
    const std::string in = root.folder("in"), out = root.folder("out");
    // Declared before the entries, whose socket maker refers to it, and after the root, so that
    // the sockets are closed before the folder object is destroyed.
    std::vector<std::unique_ptr<bound_socket>> sockets;
    const std::vector<bad_entry> entries = bad_entries(sockets);
    // The target of link_to_pdf.CHK. It has no .CHK name and must not be counted, which the
    // comparison with entries.size() below checks.
    write_file(in + "/document.pdf", pdf_sample());
    for (const bad_entry& e : entries) e.make(in + "/" + e.name);
    // A fatal failure inside a maker has only ended that maker; this stops the test before it runs
    // over an incomplete folder.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    linux_file_system files;
    recording_view view;
    view.input = in;
    view.output = out;
    view.choice = choice;
    recovery run(view, files);
    run.run();
    const parsed_log log = parse_run_log(view.log, choice, run.totals());
    for (const auto& problem : log.problems) ADD_FAILURE() << problem;

    // The folder and the link to it count as entries as well, although they get no line.
    EXPECT_EQ(log.entries, static_cast<std::int64_t>(entries.size()));
    EXPECT_EQ(log.quote, "41.18");  // 7 of 17 identified, the name too long for its target among them
    // Adds up to 16 for the 17 entries: 6 identified with one line each, 2 lines for the long
    // name, 8 unreadable, and none for the 2 silent ones.
    std::size_t expected_lines = 0;
    for (const bad_entry& e : entries) {
      SCOPED_TRACE(e.shown);
      const std::string source = in + "/" + e.name;
      switch (e.expected) {
        case outcome::identified: {
          ++expected_lines;
          // Fatal, because at() on the next line would throw for a missing name.
          ASSERT_EQ(log.identified.count(e.shown), 1u);
          EXPECT_EQ(log.identified.at(e.shown), e.detail);
          EXPECT_EQ(log.transfer_failed.count(e.shown), 0u);
          EXPECT_EQ(read_file(out + "/" + e.name + e.detail), e.content) << "the target under the very same bytes";
          struct stat target {};
          // lstat does not follow links; with stat, a target that was itself a link to a regular
          // file would pass.
          EXPECT_EQ(::lstat((out + "/" + e.name + e.detail).c_str(), &target), 0);
          EXPECT_TRUE(S_ISREG(target.st_mode)) << "a target is a file of its own";
          // Copying keeps the source and moving removes it. For link_to_pdf.CHK it is the link
          // that goes, while document.pdf is checked separately below.
          EXPECT_EQ(exists_entry(source), choice == 0);
          break;
        }
        // Identification and transfer are reported apart, so the name appears in both maps. The
        // source must keep its content even when moving.
        case outcome::not_transferred:
          expected_lines += 2;
          ASSERT_EQ(log.identified.count(e.shown), 1u);
          ASSERT_EQ(log.transfer_failed.count(e.shown), 1u);
          EXPECT_EQ(log.transfer_failed.at(e.shown), e.detail);
          EXPECT_EQ(read_file(source), e.content);
          break;
        case outcome::unreadable:
          ++expected_lines;
          ASSERT_EQ(log.unreadable.count(e.shown), 1u);
          EXPECT_EQ(log.unreadable.at(e.shown), e.detail);
          // Holds for loops and dangling links too, so the check must look at the entry itself and
          // not at what it leads to.
          EXPECT_TRUE(exists_entry(source));
          break;
        case outcome::silent:
          EXPECT_EQ(log.identified.count(e.shown) + log.unreadable.count(e.shown), 0u);
          EXPECT_TRUE(exists_entry(source));
          break;
      }
    }
    // No line beyond those of the entries above; nothing of the folder's
    // inside was touched; nothing but whole targets in the output folder.
    EXPECT_EQ(log.identified.size() + log.unreadable.size() + log.transfer_failed.size(), expected_lines);
    EXPECT_EQ(read_file(in + "/dir.CHK/inner.CHK"), jpeg_sample());
    EXPECT_EQ(read_file(in + "/document.pdf"), pdf_sample());
    EXPECT_EQ(root.names("in/dir.CHK"), (std::vector<std::string>{"inner.CHK", "inner.pdf"}));
    std::size_t targets = 0;
    // Adds 1 for each identified row, 6 in all; the name that is too long must leave nothing in
    // the output folder.
    for (const bad_entry& e : entries) targets += e.expected == outcome::identified;
    EXPECT_EQ(root.names("out").size(), targets);
  }
}

TEST(BadInput, AFolderOfAHundredThousandEntries) {
  const watchdog guard("a run over 100 000 entries");
  constexpr int count = 100000;
  temp_folder root;
  const std::string in = root.folder("in"), out = root.folder("out");
  // The longest text is "/FILE099999.CHK", 15 characters and the terminating zero.
  char name[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "/FILE%06d.CHK", i);
    const int fd = ::open((in + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // True for 7, 40007 and 80007 only, as 120007 is past the count; the other files stay empty
    // and so unidentified.
    if (i % 40000 == 7) {
      // The sample is 312 bytes long; a short write would fail here and not later as a puzzling
      // log.
      ASSERT_EQ(::write(fd, jpeg_sample().data(), jpeg_sample().size()), 312);
    }
    ::close(fd);
  }

  linux_file_system files;
  recording_view view;
  view.input = in;
  view.output = out;
  view.choice = 0;
  recovery run(view, files);
  run.run();
  const parsed_log log = parse_run_log(view.log, 0, run.totals());
  for (const auto& problem : log.problems) ADD_FAILURE() << problem;

  EXPECT_EQ(log.entries, count);
  // 0.003 % rounds down to nothing at two decimals, although three files were identified.
  EXPECT_EQ(log.quote, "0.00");  // 3 of 100000
  // Comparing the whole map also rules out that an empty file was identified.
  EXPECT_EQ(log.identified, (std::map<std::string, std::string>{
                                {"FILE000007.CHK", ".jpg"}, {"FILE040007.CHK", ".jpg"}, {"FILE080007.CHK", ".jpg"}}));
  EXPECT_TRUE(log.unreadable.empty());
  // The caption and the bar must have reached the last entry, even though that one is not
  // identified.
  EXPECT_EQ(view.caption, "Bearbeite Datei 100000 von 100000");
  EXPECT_EQ(view.run.state().position, count);
  EXPECT_EQ(root.names("out"),
            (std::vector<std::string>{"FILE000007.CHK.jpg", "FILE040007.CHK.jpg", "FILE080007.CHK.jpg"}));
}

}  // namespace
}  // namespace rekuper
