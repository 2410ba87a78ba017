#include "tools/logcsv/page_lines.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

#include "tools/logcsv/csv_text.h"

namespace logcsv {

PageLines::PageLines(std::string_view logText, unsigned readers, unsigned checkers)
    : text_(logText), readers_(readers) {
  std::size_t pos = 0;
  PageLine line;
  lines_.reserve(logText.size() / (kPageLineLength + 2) + 16);
  while (SplitLine(pos, line)) lines_.push_back(line);
  pages_.Allocate(lines_.size() * kPageBytes);
  auto* pages = reinterpret_cast<uint8_t*>(pages_.Data());
  for (std::size_t i = 0; i < lines_.size(); ++i) lines_[i].bytes = pages + i * kPageBytes;
  stretches_ = (lines_.size() + kStretchLines - 1) / kStretchLines;
  states_ = std::make_unique<std::atomic<int>[]>(stretches_);
  for (std::size_t i = 0; i < stretches_; ++i) states_[i].store(kUnchecked, std::memory_order_relaxed);
  try {
    for (unsigned i = 0; i < std::max(checkers, 1u); ++i) threads_.emplace_back([this] { Check(); });
  } catch (...) {
    Stop();
    for (std::thread& thread : threads_) thread.join();
    throw;
  }
}

PageLines::~PageLines() {
  Stop();
  for (std::thread& thread : threads_) thread.join();
}

void PageLines::Stop() {
  stopping_.store(true);
  for (std::size_t i = 0; i < stretches_; ++i) {
    int unchecked = kUnchecked;
    if (states_[i].compare_exchange_strong(unchecked, kStopped)) states_[i].notify_all();
  }
}

bool PageLines::SplitLine(std::size_t& pos, PageLine& line) const {
  const char* text = text_.data();
  const std::size_t size = text_.size();
  if (pos >= size) return false;
  if (text[pos] == '\n') ++pos;
  const std::size_t start = pos;
  const std::size_t limit = std::min(size, start + kMaxLineLength);
  const void* cr = std::memchr(text + start, '\r', limit - start);
  const std::size_t crAt = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text) : limit;
  const void* lf = std::memchr(text + start, '\n', crAt - start);
  pos = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text) : crAt;
  line.text = text_.substr(start, pos - start);
  if (pos < size && text[pos] == '\r') ++pos;
  else if (pos < size && text[pos] == '\n' && pos - start < kMaxLineLength) ++pos;
  return !(line.text.empty() && start >= size);
}

void PageLines::CheckLine(PageLine& line) {
  line.header = line.text.find("Host ") != std::string_view::npos;
  line.numbered = line.recordsValid = false;
  line.error = 0;
  if (line.header || line.text.empty()) return;
  if (line.text.size() != kPageLineLength) {
    line.error = 1;
    return;
  }
  line.numbered = true;
  line.page = static_cast<unsigned>(LeadingNumber(line.text.substr(0, 4)));
  if (line.text[4] != '=') line.error = 1;
  const uint8_t* page = line.bytes;
  if (!HexDecode(line.text.data() + 5, kPageBytes * 2, line.bytes)) line.error = 2;
  else if ((Be16(page) ^ Be16(page + 526)) != 0x000F) line.error = 3;
  else if (LogCrc16(page, 524) != Be16(page + 524)) line.error = 4;
  else line.recordsValid = true;
}

void PageLines::Check() {
  pthread_setname_np(pthread_self(), "logcsv-pages");
  while (!stopping_.load(std::memory_order_relaxed)) {
    const std::size_t stretch = nextToCheck_.fetch_add(1);
    if (stretch >= stretches_) return;
    const std::size_t end = std::min(lines_.size(), (stretch + 1) * kStretchLines);
    for (std::size_t i = stretch * kStretchLines; i < end; ++i) CheckLine(lines_[i]);
    int unchecked = kUnchecked;
    if (states_[stretch].compare_exchange_strong(unchecked, kChecked, std::memory_order_acq_rel))
      states_[stretch].notify_all();
  }
}

bool PageLines::WaitChecked(std::size_t stretch) {
  std::atomic<int>& state = states_[stretch];
  int now = state.load(std::memory_order_acquire);
  // The checkers are usually ahead; a short spin saves a sleep when they
  // are just finishing the stretch.
  for (int spin = 0; now == kUnchecked && spin < 2000; ++spin) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    now = state.load(std::memory_order_acquire);
  }
  while (now == kUnchecked) {
    state.wait(kUnchecked, std::memory_order_acquire);
    now = state.load(std::memory_order_acquire);
  }
  return now == kChecked;
}

const PageLine* PageLines::Next(unsigned reader) {
  Reader& me = readers_[reader];
  if (me.next >= lines_.size()) return nullptr;
  const std::size_t stretch = me.next / kStretchLines;
  if (stretch >= me.checked) {
    if (!WaitChecked(stretch)) return nullptr;
    me.checked = stretch + 1;
  }
  me.stretch = stretch;
  return &lines_[me.next++];
}

}  // namespace logcsv
