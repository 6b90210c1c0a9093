// The join phase on one core: the truncated heads and the pieces of
// lost-chain folders (damaged sticks made by scripts/damaged_sticks with
// several seeds, so that no copy matches another), matched hot with every
// entry held in memory (or read through its file with --from-files); then
// matched again with every read of a piece counted, trial by trial.
//
//   rekuper_join_phase_bench [--heads N] [--pieces N] [--rounds N] [--from-files] [--proven-only]
//                            [--list-joins] FOLDER...
//
// An entry is a head when a validator's row starts a structure at its
// offset 0, and a truncated head when that validator judges it cut off;
// every other entry is a piece. The first N of each (folders in the order
// given, names sorted; with --proven-only the heads of a type with a join
// proof) are matched. An entry whose first 4 KiB repeat those of an entry
// of an earlier folder is left out: some tools make the same file whatever
// the seed (fonts, animations), and the copies, whose slack differs, would
// pass for each other's heads. Inside one folder such entries stay, as a
// run has them.

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "byte_source.hpp"
#include "counted_source.hpp"
#include "join_matcher.hpp"
#include "validators.hpp"

namespace {

namespace fs = std::filesystem;
using namespace rekuper::whole;
using rekuper::bench::counted_source;
using rekuper::bench::reads;

struct options {
  std::size_t heads = 1000;
  std::size_t pieces = 3000;
  int rounds = 1;
  bool from_files = false;
  bool proven_only = false;  // only heads of a type with a join proof
  bool list_joins = false;   // the last round's outcome for each head with a proof, to check against a stick's truth
  std::vector<fs::path> folders;
};

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: rekuper_join_phase_bench [--heads N] [--pieces N] [--rounds N] [--from-files] [--proven-only] "
               "[--list-joins] FOLDER...\n");
  std::exit(2);
}

options parse(int argc, char** argv) {
  options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const auto number = [&] {
      if (i + 1 >= argc) usage();
      return std::strtoull(argv[++i], nullptr, 10);
    };
    if (a == "--heads") o.heads = number();
    else if (a == "--pieces") o.pieces = number();
    else if (a == "--rounds") o.rounds = static_cast<int>(number());
    else if (a == "--from-files") o.from_files = true;
    else if (a == "--proven-only") o.proven_only = true;
    else if (a == "--list-joins") o.list_joins = true;
    else if (a.starts_with("--")) usage();
    else o.folders.emplace_back(a);
  }
  if (o.folders.empty() || o.rounds < 1) usage();
  return o;
}

// A file read at offsets through its descriptor, as a run reads an entry.
class file_source final : public byte_source {
 public:
  file_source(const fs::path& path, std::uint64_t size) : fd_(::open(path.c_str(), O_RDONLY)), size_(size) {
    if (fd_ < 0) throw fs::filesystem_error("open", path, std::error_code(errno, std::generic_category()));
  }
  ~file_source() override { ::close(fd_); }
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (offset > size_ || out.size() > size_ - offset) return false;
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

struct entry {
  fs::path path;
  std::vector<std::uint8_t> bytes;
  std::string extension;  // a truncated head's, as its validator's row names it
};

struct corpus {
  std::vector<entry> heads, pieces;
  std::size_t read = 0, repeated = 0, other_heads = 0;
};

// The validator's row whose structure begins at the entry's offset 0, if any.
const validator_row* row_starting(std::span<const std::uint8_t> bytes) {
  const auto head = bytes.first(std::min<std::size_t>(bytes.size(), 64));
  const validator_row* found = nullptr;
  for_each_validator([&](const validator_row& row) {
    if (found == nullptr && row.starts != nullptr && row.starts(head)) found = &row;
  });
  return found;
}

constexpr std::size_t compared_bytes = 4096;

corpus load(const options& o) {
  corpus c;
  // The hashes of the first bytes of the entries kept, with the folder they are in.
  std::unordered_map<std::size_t, std::size_t> seen;
  for (std::size_t f = 0; f < o.folders.size(); ++f) {
    const fs::path& folder = o.folders[f];
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file()) names.push_back(e.path());
    std::sort(names.begin(), names.end());
    for (const fs::path& path : names) {
      if (c.heads.size() >= o.heads && c.pieces.size() >= o.pieces) return c;
      std::ifstream in(path, std::ios::binary);
      entry e{path, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, {}};
      ++c.read;
      const std::string_view bytes(reinterpret_cast<const char*>(e.bytes.data()),
                                   std::min<std::size_t>(e.bytes.size(), compared_bytes));
      if (const auto [at, added] = seen.emplace(std::hash<std::string_view>{}(bytes), f); !added && at->second != f) {
        ++c.repeated;
        continue;
      }
      if (const validator_row* row = row_starting(e.bytes)) {
        memory_source source(e.bytes);
        if (row->validate(source).state != end_state::truncated) {
          ++c.other_heads;
          continue;
        }
        e.extension = row->extension;
        if (c.heads.size() < o.heads && (!o.proven_only || join_proof_for(e.extension) != nullptr))
          c.heads.push_back(std::move(e));
      } else if (c.pieces.size() < o.pieces) {
        c.pieces.push_back(std::move(e));
      }
    }
  }
  return c;
}

// The sources the matcher reads: the bytes in memory, or the files.
struct sources {
  std::vector<std::unique_ptr<byte_source>> held;
  std::vector<join_head> heads;
  std::vector<byte_source*> pieces;

  byte_source* add(const entry& e, bool from_files) {
    if (from_files) held.push_back(std::make_unique<file_source>(e.path, e.bytes.size()));
    else held.push_back(std::make_unique<memory_source>(e.bytes));
    return held.back().get();
  }
  sources(const corpus& c, bool from_files) {
    for (const entry& e : c.heads) heads.push_back({e.extension, add(e, from_files)});
    for (const entry& e : c.pieces) pieces.push_back(add(e, from_files));
  }
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of this thread: on a shared machine it moves less
// than the wall time.
double thread_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

const char* verdict_name(join_verdict v) {
  switch (v) {
    case join_verdict::passes: return "passes";
    case join_verdict::goes_on: return "goes on";
    case join_verdict::fails: return "fails";
    case join_verdict::cannot_prove: return "cannot prove";
  }
  return "?";
}

// The most read of one piece in one trial, with where it happened.
struct most_read {
  std::uint64_t bytes = 0, reach = 0;
  std::size_t head = 0, piece = 0;
  join_verdict verdict = join_verdict::fails;
  void consider(reads n, std::size_t h, std::size_t p, join_verdict v) {
    reach = std::max(reach, n.reach);
    if (n.bytes > bytes) {
      bytes = n.bytes;
      head = h, piece = p, verdict = v;
    }
  }
};

struct by_type {
  std::uint64_t trials = 0, passing = 0;
  double seconds = 0;
};

struct trial_counts {
  std::uint64_t trials = 0, screened = 0, deeper = 0, over_screen = 0;
  std::map<join_verdict, std::uint64_t> by_verdict;
  std::map<std::string, by_type> by_head_type;  // with the time from one trial's end to the next one's
  most_read tried_turned_away, tried_kept, chosen;
};

void count_trials(const corpus& c, const options& o, const join_limits& limits) {
  sources plain(c, o.from_files);
  std::vector<std::unique_ptr<counted_source>> counters;
  std::vector<byte_source*> counted;
  for (byte_source* p : plain.pieces) {
    counters.push_back(std::make_unique<counted_source>(*p));
    counted.push_back(counters.back().get());
  }
  trial_counts t;
  auto last = std::chrono::steady_clock::now();
  const join_watch watch = [&](const join_trial& trial) {
    by_type& type = t.by_head_type[c.heads[trial.head].extension];
    ++type.trials;
    type.passing += trial.verdict == join_verdict::passes;
    type.seconds += seconds_since(last);
    ++t.trials;
    t.screened += trial.screened;
    t.deeper += !trial.chosen.empty();
    ++t.by_verdict[trial.verdict];
    const reads tried = counters[trial.tried]->take();
    if (tried.reach > limits.screened_bytes) ++t.over_screen;
    (trial.verdict == join_verdict::fails ? t.tried_turned_away : t.tried_kept)
        .consider(tried, trial.head, trial.tried, trial.verdict);
    for (std::size_t p : trial.chosen) t.chosen.consider(counters[p]->take(), trial.head, p, trial.verdict);
    last = std::chrono::steady_clock::now();
  };
  match_pieces(plain.heads, counted, limits, watch);

  std::printf("trials: %llu (%llu screened, %llu with pieces already chosen);",
              static_cast<unsigned long long>(t.trials), static_cast<unsigned long long>(t.screened),
              static_cast<unsigned long long>(t.deeper));
  for (const auto& [v, n] : t.by_verdict) std::printf(" %s %llu", verdict_name(v), static_cast<unsigned long long>(n));
  std::printf("\nby type of head (trials, of them passing, seconds with the counting):");
  for (const auto& [ext, n] : t.by_head_type)
    std::printf(" %s %llu %llu %.2f s", ext.c_str(), static_cast<unsigned long long>(n.trials),
                static_cast<unsigned long long>(n.passing), n.seconds);
  std::printf("\n");
  const auto tell = [&](const char* what, const most_read& m) {
    std::printf("%s: reads up to %.1f KiB into it, at most %.1f KiB read", what,
                static_cast<double>(m.reach) / 1024, static_cast<double>(m.bytes) / 1024);
    if (m.bytes > 0)
      std::printf(" (%s %s, piece %s of %.1f KiB, %s)", c.heads[m.head].path.c_str(),
                  c.heads[m.head].extension.c_str(), c.pieces[m.piece].path.c_str(),
                  static_cast<double>(c.pieces[m.piece].bytes.size()) / 1024, verdict_name(m.verdict));
    std::printf("\n");
  };
  tell("read of the piece tried, a trial that turned it away", t.tried_turned_away);
  tell("read of the piece tried, a trial that kept it", t.tried_kept);
  tell("read of a piece chosen before, in one trial", t.chosen);
  std::printf("trials that read further than %.0f KiB into the piece tried: %llu\n",
              static_cast<double>(limits.screened_bytes) / 1024, static_cast<unsigned long long>(t.over_screen));
}

}  // namespace

int main(int argc, char** argv) {
  const options o = parse(argc, argv);
  const corpus c = load(o);
  std::map<std::string, std::size_t> proven, unproven;
  for (const entry& e : c.heads) ++(join_proof_for(e.extension) ? proven : unproven)[e.extension];
  std::printf("entries read: %zu (%zu repeating one of an earlier folder, %zu other heads)\n", c.read, c.repeated,
              c.other_heads);
  std::printf("truncated heads: %zu (asked %zu), pieces: %zu (asked %zu)\n", c.heads.size(), o.heads,
              c.pieces.size(), o.pieces);
  const auto list = [](const char* what, const std::map<std::string, std::size_t>& counts) {
    std::size_t all = 0;
    for (const auto& [ext, n] : counts) all += n;
    std::printf("%s: %zu", what, all);
    for (const auto& [ext, n] : counts) std::printf(" %s %zu", ext.c_str(), n);
    std::printf("\n");
  };
  list("heads of a type with a join proof", proven);
  list("heads of a type without one", unproven);
  if (c.heads.size() < o.heads || c.pieces.size() < o.pieces)
    std::printf("fewer entries than asked: give more folders\n");

  const join_limits limits;
  sources timed(c, o.from_files);
  for (int round = 1; round <= o.rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const double started_cpu = thread_seconds();
    const auto outcomes = match_pieces(timed.heads, timed.pieces, limits);
    const double took = seconds_since(start), took_cpu = thread_seconds() - started_cpu;
    std::size_t joined = 0, several = 0;
    for (const join_outcome& r : outcomes) {
      joined += r.result == join_result::joined;
      several += r.result == join_result::several;
    }
    std::printf("round %d: match_pieces %.2f s, %.2f s of processor time (%s, one core): %zu joined, %zu with several "
                "continuations\n",
                round, took, took_cpu, o.from_files ? "from the files" : "in memory", joined, several);
    if (o.list_joins && round == o.rounds)
      for (std::size_t h = 0; h < outcomes.size(); ++h) {
        if (join_proof_for(c.heads[h].extension) == nullptr) continue;
        const join_result r = outcomes[h].result;
        std::printf("%s: %s", r == join_result::joined ? "joined" : r == join_result::several ? "several" : "none",
                    c.heads[h].path.c_str());
        for (std::size_t p : outcomes[h].pieces) std::printf(" + %s", c.pieces[p].path.c_str());
        std::printf("\n");
      }
  }
  count_trials(c, o, limits);
  return 0;
}
