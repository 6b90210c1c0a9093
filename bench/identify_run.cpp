// A run over a folder that identifies every entry and transfers nothing,
// with or without extended identification: the identification of a whole
// folder as a run does it, for scripts/bench.sh. Prints the number of
// entries and of identified ones.
//
//   rekuper_identify_run [--extended] FOLDER

#include <cstdio>
#include <string>
#include <string_view>

#include "bar_range.hpp"
#include "linux_file_system.hpp"
#include "recovery.hpp"

namespace {

class bar : public rekuper::progress_bar {
 public:
  void set_min(std::int64_t value) override { range_.set_min(value); }
  void set_max(std::int64_t value) override { range_.set_max(value); }
  void set_position(std::int64_t value) override { range_.set_position(value); }
  std::int64_t position() const override { return range_.position; }
  void set_visible(bool) override {}

 private:
  rekuper::bar_range range_{0, 100, 0};
};

class quiet_view : public rekuper::run_view {
 public:
  quiet_view(std::string folder, bool extended) : folder_(std::move(folder)) { options_.extended = extended; }
  std::string input_folder() override { return folder_; }
  std::string output_folder() override { return folder_; }  // nothing is written there
  rekuper::transfer transfer_choice() override { return rekuper::transfer::none; }
  rekuper::run_options options() override { return options_; }
  void clear_log() override {}
  void append_log(std::string_view) override {}
  rekuper::progress_bar& run_bar() override { return run_; }
  rekuper::progress_bar& scan_bar() override { return scan_; }
  void set_caption(std::string_view) override {}
  void set_status_text(std::string_view) override {}
  void process_messages() override {}

 private:
  std::string folder_;
  rekuper::run_options options_;
  bar run_, scan_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool extended = argc == 3 && std::string_view(argv[1]) == "--extended";
  if (argc != 2 && !extended) {
    std::fprintf(stderr, "usage: %s [--extended] FOLDER\n", argv[0]);
    return 2;
  }
  rekuper::linux_file_system files;
  quiet_view view(argv[argc - 1], extended);
  rekuper::recovery run(view, files);
  run.run();
  std::printf("%lld %lld\n", static_cast<long long>(run.totals().entries),
              static_cast<long long>(run.totals().identified));
  return 0;
}
