#include "tools/logcsv/background_writer.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace logcsv {

namespace {
// Enough for every file the converter has open at once to fill one while
// others wait for the writer; past that the pass waits for a written chunk.
constexpr std::size_t kChunks = 16;
}  // namespace

bool WriteWhole(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

BackgroundWriter::BackgroundWriter() {
  poolSize_ = kChunks * kChunk;
  void* pool = ::mmap(nullptr, poolSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (pool == MAP_FAILED) {
    // Still correct, only slower: the pages come in as they are touched.
    pool = ::mmap(nullptr, poolSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  }
  if (pool == MAP_FAILED) {
    poolSize_ = 0;
    pool_ = new char[kChunks * kChunk];
  } else {
    pool_ = static_cast<char*>(pool);
  }
  for (std::size_t i = kChunks; i-- > 0;) freeChunks_.push_back(pool_ + i * kChunk);
  thread_ = std::thread([this] { Run(); });
}

BackgroundWriter::~BackgroundWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  jobReady_.notify_one();
  thread_.join();
  if (poolSize_) ::munmap(pool_, poolSize_);
  else delete[] pool_;
}

char* BackgroundWriter::TakeChunk() {
  std::unique_lock<std::mutex> lock(mutex_);
  chunkFree_.wait(lock, [&] { return !freeChunks_.empty(); });
  char* chunk = freeChunks_.back();
  freeChunks_.pop_back();
  return chunk;
}

void BackgroundWriter::ReturnChunk(char* chunk) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    freeChunks_.push_back(chunk);
  }
  chunkFree_.notify_one();
}

void BackgroundWriter::Add(Job job) {
  bool wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (job.target) ++job.target->pending;
    if (job.copy) ++job.copy->pending;
    wake = jobs_.empty();
    jobs_.push_back(std::move(job));
  }
  // The writer sleeps only when it finds the queue empty.
  if (wake) jobReady_.notify_one();
}

void BackgroundWriter::Submit(Target& target, Target* copy, char* chunk, std::size_t size) {
  Add(Job{&target, copy, chunk, size, {}, -1});
}

void BackgroundWriter::Submit(Target& target, Target* copy, std::string text) {
  Add(Job{&target, copy, nullptr, 0, std::move(text), -1});
}

void BackgroundWriter::Release(int fd) { Add(Job{nullptr, nullptr, nullptr, 0, {}, fd}); }

bool BackgroundWriter::Finish(Target& target) {
  std::unique_lock<std::mutex> lock(mutex_);
  jobDone_.wait(lock, [&] { return target.pending == 0; });
  return !target.failed;
}

void BackgroundWriter::Run() {
  pthread_setname_np(pthread_self(), "logcsv-writer");
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    jobReady_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and nothing left
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    if (!job.target) {
      lock.unlock();
      ::close(job.fd);
      lock.lock();
      continue;
    }
    // A file that already failed gets no more writes, as with direct writes.
    Target* targets[2] = {job.target, job.copy};
    bool write[2], ok[2] = {true, true};
    int fds[2];
    for (int i = 0; i < 2; ++i) {
      write[i] = targets[i] && !targets[i]->failed;
      fds[i] = targets[i] ? targets[i]->fd : -1;
    }
    lock.unlock();
    const char* data = job.chunk ? job.chunk : job.text.data();
    const std::size_t size = job.chunk ? job.size : job.text.size();
    for (int i = 0; i < 2; ++i)
      if (write[i]) ok[i] = WriteWhole(fds[i], data, size);
    job.text = std::string();
    lock.lock();
    if (job.chunk) {
      freeChunks_.push_back(job.chunk);
      chunkFree_.notify_one();
    }
    bool done = false;
    for (int i = 0; i < 2; ++i) {
      if (!targets[i]) continue;
      if (!ok[i]) targets[i]->failed = true;
      done |= --targets[i]->pending == 0;
    }
    if (done) jobDone_.notify_all();
  }
}

}  // namespace logcsv
