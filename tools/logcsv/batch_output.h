#pragma once
// What one stretch of the log adds to the converter's files, kept until
// every stretch before it is written: several threads form rows, and the
// files still get them in the order of the log.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace logcsv {

enum class OutputTarget {
  kMain,
  kEvent,
  kImport,
  kSerial,
  kErrors,
  kConsole,
  kOpenDiff,    // the diff file is made here (no text)
  kOpenErrors,  // the error file is made here (no text)
};

class BatchOutput {
public:
  struct Piece {
    OutputTarget target;
    std::size_t begin, size;
  };
  void Clear() {
    text_.clear();
    pieces_.clear();
  }
  // Text for the target after everything added before.
  void Add(OutputTarget target, std::string_view text) {
    if (!pieces_.empty() && pieces_.back().target == target) {
      pieces_.back().size += text.size();
    } else {
      pieces_.push_back(Piece{target, text_.size(), text.size()});
    }
    text_.append(text);
  }
  const std::vector<Piece>& Pieces() const { return pieces_; }
  std::string_view Text(const Piece& piece) const { return std::string_view(text_).substr(piece.begin, piece.size); }

private:
  std::string text_;
  std::vector<Piece> pieces_;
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
