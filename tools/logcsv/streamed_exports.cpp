#include "tools/logcsv/streamed_exports.h"

#include <pthread.h>

#include <system_error>

namespace logcsv {

StreamedExports::StreamedExports() {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // Read on the writing thread instead: slower, the same files.
  }
}

StreamedExports::~StreamedExports() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dropping_ = true;
  }
  Stop();
}

void StreamedExports::Queue(CsvRowFeed& feed, const char* text, std::size_t size) {
  if (!thread_.joinable()) {
    feed.Feed(std::string_view(text, size));
    return;
  }
  // The writer reuses its buffer once the text is written, so the piece is
  // copied, into a buffer that has been filled before where there is one:
  // fresh pages cost more to fault in than the copy itself.
  Piece piece{&feed, {}};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      piece.text = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  piece.text.assign(text, size);
  bool wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake = pieces_.empty();
    pieces_.push_back(std::move(piece));
  }
  // The thread sleeps only when it finds nothing to do.
  if (wake) ready_.notify_one();
}

void StreamedExports::Run() {
  pthread_setname_np(pthread_self(), "logcsv-export");
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    ready_.wait(lock, [&] { return stopping_ || !pieces_.empty(); });
    if (pieces_.empty() || dropping_) return;
    Piece piece = std::move(pieces_.front());
    pieces_.pop_front();
    lock.unlock();
    piece.feed->Feed(piece.text);
    lock.lock();
    spare_.push_back(std::move(piece.text));
  }
}

void StreamedExports::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_one();
  thread_.join();
}

int StreamedExports::Finish() {
  Stop();
  eventFeed_.End();
  dataFeed_.End();
  if (int rc = events_.Write()) return rc;
  return data_.Write();
}

}  // namespace logcsv
