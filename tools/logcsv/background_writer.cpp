/*
 * Runs up to two writer threads, each draining its own job queue under one shared mutex. Callers
 * take fixed-size chunks from a pool, fill them and submit them for one file or two. A chunk
 * returns to the free list only when chunkUsers_ shows every job writing it is done. Each Target's
 * pending count rises when a job is queued and falls when it completes, and Finish waits on that
 * count. Closing old descriptors is queued the same way, with lanes taken in turn.
 */
#include "tools/logcsv/background_writer.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace logcsv {

namespace {
// Enough for every file the converter has open at once to fill one while
// others wait for the writers; past that the pass waits for a written chunk.
constexpr std::size_t kChunks = 16;
}  // namespace

// EINTR is retried; a zero-byte write counts as failure, so the loop always ends.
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

BackgroundWriter::BackgroundWriter(unsigned lanes)
    : lanes_(std::clamp(lanes, 1u, kMaxLanes)), chunkUsers_(kChunks, 0) {
  pool_.Allocate(kChunks * kChunk);
  // Pushed in reverse so that the first TakeChunk returns the chunk at the start of the pool.
  for (std::size_t i = kChunks; i-- > 0;) freeChunks_.push_back(pool_.Data() + i * kChunk);
  try {
    for (unsigned lane = 0; lane < lanes_; ++lane) threads_[lane] = std::thread([this, lane] { Run(lane); });
  } catch (...) {
    StopAndRelease();
    throw;
  }
}

BackgroundWriter::~BackgroundWriter() { StopAndRelease(); }

void BackgroundWriter::StopAndRelease() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that a lane testing its wait predicate cannot miss it.
    stopping_ = true;
  }
  // A lane returns only once its queue is empty, so these joins wait for every queued job.
  for (auto& ready : jobReady_) ready.notify_one();
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
  pool_.Free();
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

void BackgroundWriter::Add(unsigned lane, Job job) {
  // Called with mutex_ held. A lane sleeps only when it finds its queue
  // empty, so only then does it need waking.
  if (job.target) ++job.target->pending;
  const bool wake = jobs_[lane].empty();
  jobs_[lane].push_back(std::move(job));
  if (wake) jobReady_[lane].notify_one();
}

void BackgroundWriter::AddForBoth(Target& target, Target* copy, Job job) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts the jobs that will write the chunk: 2 with a copy, even when both targets share a lane.
  if (job.chunk) chunkUsers_[ChunkIndex(job.chunk)] = copy ? 2 : 1;
  if (copy) {
    Job second = job;
    second.target = copy;
    // Both jobs share the same chunk pointer or shared text.
    Add(copy->lane % lanes_, std::move(second));
  }
  job.target = &target;
  Add(target.lane % lanes_, std::move(job));
}

void BackgroundWriter::Submit(Target& target, Target* copy, char* chunk, std::size_t size) {
  AddForBoth(target, copy, Job{nullptr, chunk, size, nullptr, -1});
}

void BackgroundWriter::Submit(Target& target, Target* copy, std::string text) {
  AddForBoth(target, copy, Job{nullptr, nullptr, 0, std::make_shared<const std::string>(std::move(text)), -1});
}

void BackgroundWriter::Release(int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Descriptor closes alternate between lanes.
  Add(nextReleaseLane_++ % lanes_, Job{nullptr, nullptr, 0, nullptr, fd});
}

bool BackgroundWriter::Finish(Target& target) {
  std::unique_lock<std::mutex> lock(mutex_);
  // jobDone_ fires when any target reaches zero, and the predicate rechecks this one.
  jobDone_.wait(lock, [&] { return target.pending == 0; });
  return !target.failed;
}

void BackgroundWriter::Run(unsigned lane) {
  pthread_setname_np(pthread_self(), "logcsv-writer");
  std::deque<Job>& jobs = jobs_[lane];
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    jobReady_[lane].wait(lock, [&] { return stopping_ || !jobs.empty(); });
    // While jobs remain, a stopping lane keeps writing.
    if (jobs.empty()) return;  // stopping, and nothing left
    Job job = std::move(jobs.front());
    jobs.pop_front();
    if (!job.target) {
      lock.unlock();
      ::close(job.fd);
      lock.lock();
      continue;
    }
    // A file that already failed gets no more writes, as with direct writes.
    const bool write = !job.target->failed;
    const int fd = job.target->fd;
    lock.unlock();
    bool ok = true;
    if (write && job.chunk) ok = WriteWhole(fd, job.chunk, job.size);
    else if (write) ok = WriteWhole(fd, job.text->data(), job.text->size());
    // Dropping the text before relocking lets the last holder free the string outside the lock.
    job.text.reset();
    lock.lock();
    // The chunk is reused only after the last of its jobs finishes.
    if (job.chunk && --chunkUsers_[ChunkIndex(job.chunk)] == 0) {
      freeChunks_.push_back(job.chunk);
      chunkFree_.notify_one();
    }
    if (!ok) job.target->failed = true;
    // notify_all, because several Finish calls may be waiting on different targets.
    if (--job.target->pending == 0) jobDone_.notify_all();
  }
}

}  // namespace logcsv
