#pragma once
// What one stretch of the log adds to the converter's files, kept until
// every stretch before it is written: several threads form rows, and the
// files still get them in the order of the log.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace logcsv {

// Where a stretch's text goes.
enum class OutputTarget { kMain, kEvent, kImport, kSerial, kErrors, kConsole };
constexpr std::size_t kOutputTargets = 6;

// A file the stretch makes before it writes to it.
enum class OutputOpening { kDiff, kErrors };

// A text that only grows until cleared, and that rows can be formed in
// directly: no zero-filling of room that is written over at once.
class GrowingText {
public:
  GrowingText() = default;
  GrowingText(const GrowingText& other) { Append(other.View(0, other.size_)); }
  GrowingText& operator=(const GrowingText& other) {
    if (this != &other) {
      Clear();
      Append(other.View(0, other.size_));
    }
    return *this;
  }
  void Clear() { size_ = 0; }
  std::size_t Size() const { return size_; }
  std::string_view View(std::size_t from, std::size_t to) const {
    return from == to ? std::string_view() : std::string_view(data_.get() + from, to - from);
  }
  void Append(std::string_view text) {
    if (text.empty()) return;
    std::memcpy(Room(text.size()), text.data(), text.size());
    size_ += text.size();
  }
  // Room for at least `more` characters after the text; ExtendTo makes the
  // characters written there part of it.
  char* Room(std::size_t more) {
    if (size_ + more > capacity_) Enlarge(more);
    return data_.get() + size_;
  }
  void ExtendTo(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

private:
  void Enlarge(std::size_t more) {
    std::size_t capacity = capacity_ ? 2 * capacity_ : 64 * 1024;
    while (capacity < size_ + more) capacity *= 2;
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0, capacity_ = 0;
};

class BatchOutput {
public:
  using Sizes = std::array<std::size_t, kOutputTargets>;
  struct Opening {
    OutputOpening what;
    Sizes before;  // how much of each text comes before it
  };
  void Clear() {
    for (GrowingText& text : texts_) text.Clear();
    openings_.clear();
  }
  void Add(OutputTarget target, std::string_view text) { texts_[static_cast<std::size_t>(target)].Append(text); }
  // The target's text, for rows formed in place.
  GrowingText& TextOf(OutputTarget target) { return texts_[static_cast<std::size_t>(target)]; }
  void Open(OutputOpening what) {
    Opening opening{what, {}};
    for (std::size_t i = 0; i < kOutputTargets; ++i) opening.before[i] = texts_[i].Size();
    openings_.push_back(opening);
  }
  const std::vector<Opening>& Openings() const { return openings_; }
  Sizes End() const {
    Sizes sizes{};
    for (std::size_t i = 0; i < kOutputTargets; ++i) sizes[i] = texts_[i].Size();
    return sizes;
  }
  std::string_view Text(std::size_t target, std::size_t from, std::size_t to) const {
    return texts_[target].View(from, to);
  }

private:
  std::array<GrowingText, kOutputTargets> texts_;
  std::vector<Opening> openings_;
};

// Hands the files to one stretch after another, by their numbers from 0.
class WriteOrder {
public:
  // Waits until every stretch before `stretch` is written; false when the
  // run has been given up.
  bool WaitFor(std::size_t stretch) {
    std::unique_lock<std::mutex> lock(mutex_);
    turn_.wait(lock, [&] { return next_ == stretch || givenUp_; });
    return !givenUp_;
  }
  void Written(std::size_t stretch) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      next_ = stretch + 1;
    }
    turn_.notify_all();
  }
  void GiveUp() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      givenUp_ = true;
    }
    turn_.notify_all();
  }
  bool GivenUp() {
    std::lock_guard<std::mutex> lock(mutex_);
    return givenUp_;
  }

private:
  std::mutex mutex_;
  std::condition_variable turn_;
  std::size_t next_ = 0;
  bool givenUp_ = false;
};

}  // namespace logcsv
