#pragma once
// What one stretch of the log adds to the converter's files, kept until
// every stretch before it is written: several threads form rows, and the
// files still get them in the order of the log.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace logcsv {

// Where a stretch's text goes.
enum class OutputTarget { kMain, kEvent, kImport, kSerial, kErrors, kConsole };
constexpr std::size_t kOutputTargets = 6;

// A file the stretch makes before it writes to it.
enum class OutputOpening { kDiff, kErrors };

class BatchOutput {
public:
  using Sizes = std::array<std::size_t, kOutputTargets>;
  struct Opening {
    OutputOpening what;
    Sizes before;  // how much of each text comes before it
  };
  void Clear() {
    for (std::string& text : texts_) text.clear();
    openings_.clear();
  }
  void Add(OutputTarget target, std::string_view text) { texts_[static_cast<std::size_t>(target)].append(text); }
  void Open(OutputOpening what) {
    Opening opening{what, {}};
    for (std::size_t i = 0; i < kOutputTargets; ++i) opening.before[i] = texts_[i].size();
    openings_.push_back(opening);
  }
  const std::vector<Opening>& Openings() const { return openings_; }
  Sizes End() const {
    Sizes sizes{};
    for (std::size_t i = 0; i < kOutputTargets; ++i) sizes[i] = texts_[i].size();
    return sizes;
  }
  std::string_view Text(std::size_t target, std::size_t from, std::size_t to) const {
    return std::string_view(texts_[target]).substr(from, to - from);
  }

private:
  std::array<std::string, kOutputTargets> texts_;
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
