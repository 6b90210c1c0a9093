#include "entry_sources.hpp"

#include <algorithm>

#include "examined_bytes.hpp"

namespace rekuper {

class entry_sources::entry_source final : public whole::byte_source {
 public:
  entry_source(entry_sources& owner, folder_ref folder, std::string name, std::uint64_t size,
               std::optional<file_stamp> stamp)
      : owner_(owner), folder_(folder), name_(std::move(name)), size_(size), stamp_(stamp) {}

  std::uint64_t size() const override { return size_; }

  bool read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (failed_ || offset > size_ || out.size() > size_ - offset) return false;
    open_file* file = owner_.opened(*this);
    if (file == nullptr) return false;
    const io_result moved = file->seek(static_cast<std::int64_t>(offset));
    const io_result got = moved.ok() ? file->read(out) : moved;
    if (!got.ok() || static_cast<std::uint64_t>(got.value) != out.size()) {
      failed_ = true;
      return false;
    }
    owner_.since_call_ += out.size();
    if (owner_.since_call_ >= examined_bytes::bytes_between_calls && owner_.while_reading_) {
      owner_.since_call_ = 0;
      owner_.while_reading_();
    }
    return true;
  }

  entry_sources& owner_;
  folder_ref folder_;
  std::string name_;
  std::uint64_t size_;
  std::optional<file_stamp> stamp_;
  std::unique_ptr<open_file> file_;
  std::list<entry_source*>::iterator place_;  // in open_, while file_ is set
  bool failed_ = false;
};

entry_sources::entry_sources(file_system& files, std::function<void()> while_reading, std::size_t open_at_most)
    : files_(files), while_reading_(std::move(while_reading)), open_at_most_(std::max<std::size_t>(open_at_most, 1)) {}

entry_sources::~entry_sources() = default;

whole::byte_source& entry_sources::add(folder_ref folder, const std::string& name, std::uint64_t size,
                                       std::optional<file_stamp> stamp) {
  sources_.push_back(std::make_unique<entry_source>(*this, folder, name, size, stamp));
  return *sources_.back();
}

// The source's file, opened where it is not, the one read longest ago let
// go where too many are open; none once it cannot be opened or is another
// file than the one examined.
open_file* entry_sources::opened(entry_source& source) {
  if (source.file_) {
    open_.splice(open_.begin(), open_, source.place_);
    return source.file_.get();
  }
  if (open_.size() >= open_at_most_) {
    entry_source* oldest = open_.back();
    oldest->file_.reset();
    open_.pop_back();
  }
  open_outcome reopened = files_.open_entry(source.folder_, source.name_);
  const io_result size = reopened.file ? reopened.file->size() : io_result{-1, reopened.error};
  if (!reopened.file || !size.ok() || static_cast<std::uint64_t>(size.value) != source.size_ ||
      reopened.file->stamp() != source.stamp_) {
    source.failed_ = true;
    return nullptr;
  }
  source.file_ = std::move(reopened.file);
  open_.push_front(&source);
  source.place_ = open_.begin();
  return source.file_.get();
}

}  // namespace rekuper
