#pragma once
// The log's lines, split and checked on a thread of their own: a page line
// comes with its bytes decoded and its checks done, so the conversion only
// turns records into rows while the next pages are being checked.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>

#include "tools/logcsv/log_format.h"

namespace logcsv {

struct PageLine {
  std::string_view text;
  bool header = false;      // a run's header line (it holds "Host ")
  bool numbered = false;    // of page line length, so `page` is read
  bool recordsValid = false;  // decoded and checked: `bytes` holds the page
  unsigned page = 0;
  // 0, or why the line is faulty: 1 length or missing "=", 2 not
  // hexadecimal, 3 closing word, 4 CRC.
  int error = 0;
  uint8_t bytes[kPageBytes];
};

// Splits a page line's checks off the text as the conversion has always
// read them: a line ends at CR or LF, or after kMaxLineLength characters.
class PageLines {
public:
  static constexpr std::size_t kMaxLineLength = 2047;

  explicit PageLines(std::string_view logText);
  // Stops the thread if the reader gave up early.
  ~PageLines();
  PageLines(const PageLines&) = delete;
  PageLines& operator=(const PageLines&) = delete;

  // The next line in file order; null after the last. Valid until the next
  // call.
  const PageLine* Next();

private:
  static constexpr std::size_t kBatchLines = 32;
  static constexpr std::size_t kBatches = 8;
  struct Batch {
    std::array<PageLine, kBatchLines> lines;
    std::size_t count = 0;
    bool last = false;
  };
  void Produce();
  // Fills the line starting at `pos`; false at the end of the text.
  bool ReadLine(std::size_t& pos, PageLine& line) const;

  std::string_view text_;
  std::mutex mutex_;
  std::condition_variable filled_, emptied_;
  std::array<Batch, kBatches> batches_;
  std::size_t produced_ = 0, consumed_ = 0;  // batches, guarded by mutex_
  bool stopping_ = false;
  // The reader's side.
  const Batch* reading_ = nullptr;
  std::size_t readIndex_ = 0;
  std::thread thread_;
};

}  // namespace logcsv
