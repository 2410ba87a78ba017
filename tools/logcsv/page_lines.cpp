#include "tools/logcsv/page_lines.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

#include "tools/logcsv/csv_text.h"

namespace logcsv {

PageLines::PageLines(std::string_view logText, unsigned readers, unsigned checkers)
    : text_(logText), batches_(kBatches), readers_(readers) {
  try {
    threads_.emplace_back([this] { Split(); });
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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  split_.notify_all();
  checked_.notify_all();
  emptied_.notify_all();
}

bool PageLines::RoomForBatch() const {
  for (const Reader& reader : readers_)
    if (splitCount_ - reader.done >= kBatches) return false;
  return true;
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

void PageLines::Split() {
  pthread_setname_np(pthread_self(), "logcsv-lines");
  std::size_t pos = 0;
  while (true) {
    std::size_t index;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      emptied_.wait(lock, [&] { return stopping_ || RoomForBatch(); });
      if (stopping_) return;
      index = splitCount_ % kBatches;
      batches_[index].checked = false;
    }
    Batch& batch = batches_[index];
    batch.count = 0;
    batch.last = false;
    while (batch.count < kStretchLines && !batch.last) {
      if (SplitLine(pos, batch.lines[batch.count])) ++batch.count;
      else batch.last = true;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++splitCount_;
      splitDone_ = batch.last;
    }
    split_.notify_all();
    if (batch.last) return;
  }
}

void PageLines::Check() {
  pthread_setname_np(pthread_self(), "logcsv-pages");
  while (true) {
    Batch* batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      split_.wait(lock, [&] { return stopping_ || takenCount_ < splitCount_ || splitDone_; });
      if (stopping_ || takenCount_ == splitCount_) return;
      batch = &batches_[takenCount_++ % kBatches];
    }
    for (std::size_t i = 0; i < batch->count; ++i) CheckLine(batch->lines[i]);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batch->checked = true;
    }
    checked_.notify_all();
  }
}

const PageLine* PageLines::Next(unsigned reader) {
  Reader& me = readers_[reader];
  while (true) {
    if (me.batch) {
      if (me.index < me.batch->count) return &me.batch->lines[me.index++];
      if (me.batch->last) return nullptr;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++me.done;
      }
      emptied_.notify_one();
      me.batch = nullptr;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    const Batch& next = batches_[me.done % kBatches];
    checked_.wait(lock, [&] { return stopping_ || (splitCount_ > me.done && next.checked); });
    if (stopping_) return nullptr;
    me.batch = &next;
    me.index = 0;
  }
}

}  // namespace logcsv
