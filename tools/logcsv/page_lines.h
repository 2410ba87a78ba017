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
#include <vector>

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

// Splits the log into lines as the conversion has always read them (a line
// ends at CR or LF, or after kMaxLineLength characters) and checks the
// pages, on threads of their own, for one or more readers that each get every
// line. Lines come in stretches of kStretchLines, numbered from 0.
class PageLines {
public:
  static constexpr std::size_t kMaxLineLength = 2047;
  static constexpr std::size_t kStretchLines = 32;

  // `checkers` threads decode and check the pages of alternate stretches.
  // Throws std::system_error when a thread cannot be started.
  PageLines(std::string_view logText, unsigned readers, unsigned checkers);
  // Stops the threads if the readers gave up early.
  ~PageLines();
  PageLines(const PageLines&) = delete;
  PageLines& operator=(const PageLines&) = delete;

  // The reader's next line in file order; null after the last, or once
  // Stop() was called. Valid until the reader's next call.
  const PageLine* Next(unsigned reader);
  // The stretch of the reader's last line.
  std::size_t Stretch(unsigned reader) const { return readers_[reader].done; }
  // Ends the lines of every reader.
  void Stop();

private:
  static constexpr std::size_t kBatches = 16;
  struct Batch {
    std::array<PageLine, kStretchLines> lines;
    std::size_t count = 0;
    bool last = false;
    bool checked = false;  // guarded by mutex_
  };
  struct Reader {
    const Batch* batch = nullptr;
    std::size_t index = 0;
    std::size_t done = 0;  // batches read to their end; guarded by mutex_
  };
  void Split();
  void Check();
  // Fills the text of the line starting at `pos`; false at the end.
  bool SplitLine(std::size_t& pos, PageLine& line) const;
  static void CheckLine(PageLine& line);
  bool RoomForBatch() const;

  std::string_view text_;
  std::mutex mutex_;
  std::condition_variable split_, checked_, emptied_;
  std::vector<Batch> batches_;
  std::vector<Reader> readers_;
  // Guarded by mutex_: batches split, batches taken by a checker, the end.
  std::size_t splitCount_ = 0, takenCount_ = 0;
  bool splitDone_ = false;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace logcsv
