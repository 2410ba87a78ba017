#include "tools/logcsv/page_lines.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

#include "tools/logcsv/csv_text.h"

namespace logcsv {

PageLines::PageLines(std::string_view logText) : text_(logText), thread_([this] { Produce(); }) {}

PageLines::~PageLines() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  emptied_.notify_one();
  thread_.join();
}

bool PageLines::ReadLine(std::size_t& pos, PageLine& line) const {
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
  if (line.text.empty() && start >= size) return false;

  line.header = line.text.find("Host ") != std::string_view::npos;
  line.numbered = line.recordsValid = false;
  line.error = 0;
  if (line.header || line.text.empty()) return true;
  if (line.text.size() != kPageLineLength) {
    line.error = 1;
    return true;
  }
  line.numbered = true;
  line.page = static_cast<unsigned>(LeadingNumber(line.text.substr(0, 4)));
  if (line.text[4] != '=') line.error = 1;
  const uint8_t* page = line.bytes;
  if (!HexDecode(line.text.data() + 5, kPageBytes * 2, line.bytes)) line.error = 2;
  else if ((Be16(page) ^ Be16(page + 526)) != 0x000F) line.error = 3;
  else if (LogCrc16(page, 524) != Be16(page + 524)) line.error = 4;
  else line.recordsValid = true;
  return true;
}

void PageLines::Produce() {
  pthread_setname_np(pthread_self(), "logcsv-pages");
  std::size_t pos = 0;
  while (true) {
    std::size_t index;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      emptied_.wait(lock, [&] { return stopping_ || produced_ - consumed_ < kBatches; });
      if (stopping_) return;
      index = produced_ % kBatches;
    }
    Batch& batch = batches_[index];
    batch.count = 0;
    batch.last = false;
    while (batch.count < kBatchLines && !batch.last) {
      if (ReadLine(pos, batch.lines[batch.count])) ++batch.count;
      else batch.last = true;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++produced_;
    }
    filled_.notify_one();
    if (batch.last) return;
  }
}

const PageLine* PageLines::Next() {
  while (true) {
    if (reading_) {
      if (readIndex_ < reading_->count) return &reading_->lines[readIndex_++];
      if (reading_->last) return nullptr;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++consumed_;
      }
      emptied_.notify_one();
      reading_ = nullptr;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    filled_.wait(lock, [&] { return produced_ > consumed_; });
    reading_ = &batches_[consumed_ % kBatches];
    readIndex_ = 0;
  }
}

}  // namespace logcsv
