#pragma once
// The log's lines, split and checked on a thread of their own: a page line
// comes with its bytes decoded and its checks done, so the conversion only
// turns records into rows while the next pages are being checked.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/logcsv/large_buffer.h"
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
  uint8_t* bytes = nullptr;  // kPageBytes of the lines' own page store
};

// Splits the log into lines as the conversion has always read them (a line
// ends at CR or LF, or after kMaxLineLength characters) and checks the
// pages on threads of their own, for one or more readers that each get every
// line. Lines come in stretches of kStretchLines, numbered from 0.
//
// The lines are split at once, in parts side by side (a search for line
// ends, far cheaper than checking the pages); the checkers then take
// stretches in turn and each
// stretch is marked checked by itself, so a reader waits only when it has
// caught up with the checkers, and nobody takes a lock.
class PageLines {
public:
  static constexpr std::size_t kMaxLineLength = 2047;
  static constexpr std::size_t kStretchLines = 32;

  // `checkers` threads decode and check the pages.
  // Throws std::system_error when a thread cannot be started.
  PageLines(std::string_view logText, unsigned readers, unsigned checkers);
  // Stops the threads if the readers gave up early.
  ~PageLines();
  PageLines(const PageLines&) = delete;
  PageLines& operator=(const PageLines&) = delete;

  // The reader's next line in file order; null after the last, or once
  // Stop() was called. Valid while the lines live.
  const PageLine* Next(unsigned reader);
  // The stretch of the reader's last line.
  std::size_t Stretch(unsigned reader) const { return readers_[reader].stretch; }
  // Ends the lines of every reader.
  void Stop();

private:
  enum StretchState : int { kUnchecked = 0, kChecked = 1, kStopped = 2 };
  struct Reader {
    std::size_t next = 0;     // index of the next line
    std::size_t stretch = 0;  // of the line last returned
    std::size_t checked = 0;  // stretches known to be checked
  };
  void SplitPart(std::size_t from, std::size_t to, std::vector<PageLine>& lines) const;
  void Check();
  // Fills the text of the line starting at `pos`; false at the end.
  bool SplitLine(std::size_t& pos, PageLine& line) const;
  static void CheckLine(PageLine& line);
  bool WaitChecked(std::size_t stretch);

  std::string_view text_;
  std::vector<std::vector<PageLine>> partLines_;  // while being split
  std::atomic<int> splitLeft_{0};                  // parts still being split by the checkers
  std::atomic<bool> checking_{false};              // the lines are joined: check them
  std::vector<PageLine> lines_;
  LargeBuffer pages_;  // kPageBytes for every line, filled by the checkers
  std::unique_ptr<std::atomic<int>[]> states_;  // StretchState of each stretch
  std::size_t stretches_ = 0;
  std::atomic<std::size_t> nextToCheck_{0};
  std::atomic<bool> stopping_{false};
  std::vector<Reader> readers_;
  std::vector<std::thread> threads_;
};

}  // namespace logcsv
