/*
 * Splits the log text into lines on several threads, joins the parts in order, and then lets the
 * same threads check and hex-decode the lines stretch by stretch while walkers read them. Each
 * stretch has a state that goes from unchecked to checked when a checker finishes it, or to
 * stopped on Stop; Next waits on that state when a reader first enters a stretch. Every reader has
 * its own cursor and sees every line in order. The threads split their parts, report through
 * splitLeft_, and then wait on checking_ until the constructor has joined the lines and set every
 * state.
 */
#include "tools/logcsv/page_lines.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

#include "tools/logcsv/csv_text.h"

namespace logcsv {

PageLines::PageLines(std::string_view logText, unsigned readers, unsigned checkers)
    : text_(logText), readers_(readers) {
  // A line always starts right after a CR, so the text can be cut there
  // into parts that are split side by side: this thread splits the first,
  // each checker one more, and they are joined in order.
  const unsigned parts = std::max(checkers, 1u) + 1;
  std::vector<std::size_t> cuts(parts + 1, text_.size());
  cuts[0] = 0;
  for (unsigned k = 1; k < parts; ++k) {
    // Each cut aims at an even share of the text and moves to just past the next CR, never before
    // the previous cut; with no CR left, it falls on the end, leaving empty parts. For example,
    // 900 bytes in 3 parts aim at 300 and 600.
    const std::size_t from = std::max(cuts[k - 1], text_.size() / parts * k);
    const void* cr = from < text_.size() ? std::memchr(text_.data() + from, '\r', text_.size() - from) : nullptr;
    cuts[k] = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text_.data()) + 1 : text_.size();
  }
  partLines_.resize(parts);
  splitLeft_.store(static_cast<int>(parts) - 1);
  // If a thread cannot be started, the started ones are released through Stop and joined before
  // rethrowing; stretches_ is still 0, so Stop touches no states.
  try {
    for (unsigned k = 1; k < parts; ++k)
      threads_.emplace_back([this, k, from = cuts[k], to = cuts[k + 1]] {
        SplitPart(from, to, partLines_[k]);
        if (splitLeft_.fetch_sub(1) == 1) splitLeft_.notify_all();
        Check();
      });
  } catch (...) {
    Stop();
    for (std::thread& thread : threads_) thread.join();
    throw;
  }
  SplitPart(cuts[0], cuts[1], partLines_[0]);
  // Waits until every other part is split, so that the parts can be joined in order.
  for (int left = splitLeft_.load(); left != 0; left = splitLeft_.load()) splitLeft_.wait(left);

  std::size_t count = 0;
  for (const std::vector<PageLine>& part : partLines_) count += part.size();
  lines_.reserve(count);
  for (std::vector<PageLine>& part : partLines_) {
    lines_.insert(lines_.end(), part.begin(), part.end());
    // Swapping each part with an empty vector frees its memory once it has been copied.
    std::vector<PageLine>().swap(part);
  }
  // Each line gets its own kPageBytes slice of one buffer, which CheckLine fills later by hex
  // decoding.
  pages_.Allocate(lines_.size() * kPageBytes);
  auto* pages = reinterpret_cast<uint8_t*>(pages_.Data());
  for (std::size_t i = 0; i < lines_.size(); ++i) lines_[i].bytes = pages + i * kPageBytes;
  // Rounded up: a single line past a whole number of stretches adds one more stretch.
  stretches_ = (lines_.size() + kStretchLines - 1) / kStretchLines;
  states_ = std::make_unique<std::atomic<int>[]>(stretches_);
  // Every state is set before checking_ releases the checkers, so no checker sees a state that has
  // not been set.
  for (std::size_t i = 0; i < stretches_; ++i) states_[i].store(kUnchecked, std::memory_order_relaxed);
  checking_.store(true);
  checking_.notify_all();
}

void PageLines::SplitPart(std::size_t from, std::size_t to, std::vector<PageLine>& lines) const {
  // Estimates one line per full page line plus CR LF, with some slack.
  lines.reserve((to - from) / (kPageLineLength + 2) + 16);
  std::size_t pos = from;
  PageLine line;
  while (pos < to && SplitLine(pos, line)) lines.push_back(line);
}

PageLines::~PageLines() {
  Stop();
  for (std::thread& thread : threads_) thread.join();
}

void PageLines::Stop() {
  stopping_.store(true);
  checking_.store(true);
  checking_.notify_all();
  // Only stretches still unchecked become stopped, which wakes the readers waiting on them; a
  // stretch already checked stays readable.
  for (std::size_t i = 0; i < stretches_; ++i) {
    int unchecked = kUnchecked;
    if (states_[i].compare_exchange_strong(unchecked, kStopped)) states_[i].notify_all();
  }
}

bool PageLines::SplitLine(std::size_t& pos, PageLine& line) const {
  const char* text = text_.data();
  const std::size_t size = text_.size();
  if (pos >= size) return false;
  // A line that starts with LF begins with the rest of a CR LF pair, so that LF is skipped.
  if (text[pos] == '\n') ++pos;
  const std::size_t start = pos;
  const std::size_t limit = std::min(size, start + kMaxLineLength);
  // A line ends at the first CR within kMaxLineLength, or at an earlier LF; a longer line is cut
  // at the limit and its rest becomes the next line. For example, "AB\r\nCD\r" gives "AB" and then
  // "CD".
  const void* cr = std::memchr(text + start, '\r', limit - start);
  const std::size_t crAt = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text) : limit;
  const void* lf = std::memchr(text + start, '\n', crAt - start);
  pos = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text) : crAt;
  line.text = text_.substr(start, pos - start);
  if (pos < size && text[pos] == '\r') ++pos;
  else if (pos < size && text[pos] == '\n' && pos - start < kMaxLineLength) ++pos;
  // Returns false only at the end of the text, so an empty line inside it is still returned.
  return !(line.text.empty() && start >= size);
}

void PageLines::CheckLine(PageLine& line) {
  line.header = line.text.find("Host ") != std::string_view::npos;
  line.numbered = line.recordsValid = false;
  line.error = 0;
  // Header lines (any with "Host " in them) and empty lines carry no page and no error.
  if (line.header || line.text.empty()) return;
  if (line.text.size() != kPageLineLength) {
    line.error = 1;
    return;
  }
  line.numbered = true;
  // The page number is read even when the '=' check below fails. A later decode or check error
  // replaces error 1, and a page that passes every check gets recordsValid while keeping error 1.
  line.page = static_cast<unsigned>(LeadingNumber(line.text.substr(0, 4)));
  if (line.text[4] != '=') line.error = 1;
  const uint8_t* page = line.bytes;
  // The checks run in order, and the first one that fails sets the code: 2 for the hex decode, 3
  // for the word pair at offsets 0 and 526, and 4 for the CRC over the first 524 bytes against the
  // big-endian word at 524.
  if (!HexDecode(line.text.data() + 5, kPageBytes * 2, line.bytes)) line.error = 2;
  else if ((Be16(page) ^ Be16(page + 526)) != 0x000F) line.error = 3;
  else if (LogCrc16(page, 524) != Be16(page + 524)) line.error = 4;
  else line.recordsValid = true;
}

void PageLines::Check() {
  pthread_setname_np(pthread_self(), "logcsv-pages");
  // Blocks until the constructor has joined the lines, or until Stop.
  checking_.wait(false);
  while (!stopping_.load(std::memory_order_relaxed)) {
    // fetch_add hands each stretch to exactly one checker, in increasing order, so the stretches
    // readers need first are checked first.
    const std::size_t stretch = nextToCheck_.fetch_add(1);
    if (stretch >= stretches_) return;
    const std::size_t end = std::min(lines_.size(), (stretch + 1) * kStretchLines);
    for (std::size_t i = stretch * kStretchLines; i < end; ++i) CheckLine(lines_[i]);
    // The exchange leaves a stretch that is already stopped as stopped.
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
  // False when Stop ended the stretch before it was checked.
  return now == kChecked;
}

const PageLine* PageLines::Next(unsigned reader) {
  Reader& me = readers_[reader];
  if (me.next >= lines_.size()) return nullptr;
  const std::size_t stretch = me.next / kStretchLines;
  // me.checked counts the stretches this reader has already seen checked, so only its first line
  // in each stretch waits.
  if (stretch >= me.checked) {
    if (stopping_.load(std::memory_order_relaxed) || !WaitChecked(stretch)) return nullptr;
    me.checked = stretch + 1;
  }
  // Kept so that Stretch can report it; the walker uses it to tell when it has moved into another
  // stretch.
  me.stretch = stretch;
  return &lines_[me.next++];
}

}  // namespace logcsv
