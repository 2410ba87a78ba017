#pragma once
// Threads that write the converter's output while the conversion goes on.
// Every file is written by one of a few lanes, each a thread of its own:
// what is handed over for a file reaches it in the order it was handed over,
// and files of different lanes are written at the same time. The old
// contents of replaced files are let go on those threads too, so the pass
// never waits on the file system until a file is closed.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/logcsv/large_buffer.h"

namespace logcsv {

// Writes all of the bytes, through interruptions and short writes; false
// when the file takes no more.
bool WriteWhole(int fd, const char* data, std::size_t size);

class BackgroundWriter {
public:
  // What the writer knows of one open file; owned by the file's writer side.
  struct Target {
    int fd = -1;
    unsigned lane = 0;
    bool failed = false;   // a write did not reach the file
    unsigned pending = 0;  // jobs handed over and not yet done
  };

  static constexpr std::size_t kChunk = 256 * 1024;
  static constexpr unsigned kMaxLanes = 2;

  // `lanes` threads, 1 to kMaxLanes. Throws std::system_error when a
  // thread cannot be started.
  explicit BackgroundWriter(unsigned lanes = kMaxLanes);
  // Finishes every job first.
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // A chunk of kChunk bytes to fill; waits while every chunk is taken.
  char* TakeChunk();
  // Gives back a chunk that was taken and never handed over.
  void ReturnChunk(char* chunk);
  // Writes the first `size` bytes of the chunk to the target's file (and to
  // `copy`'s, when given) after everything handed over for them before; the
  // chunk is reused afterwards.
  void Submit(Target& target, Target* copy, char* chunk, std::size_t size);
  // The same for text the caller has no more use for.
  void Submit(Target& target, Target* copy, std::string text);
  // Waits until everything handed over for the target is written; false
  // when any of it failed.
  bool Finish(Target& target);
  // Closes a descriptor on a writer thread (an unlinked old file, whose
  // blocks are freed when its last descriptor goes).
  void Release(int fd);

private:
  struct Job {
    Target* target = nullptr;  // null: close `fd`
    char* chunk = nullptr;
    std::size_t size = 0;
    std::shared_ptr<const std::string> text;
    int fd = -1;
  };
  void Add(unsigned lane, Job job);
  void AddForBoth(Target& target, Target* copy, Job job);
  void Run(unsigned lane);
  // Finishes every job, ends the threads and frees the chunks.
  void StopAndRelease();
  std::size_t ChunkIndex(const char* chunk) const {
    return static_cast<std::size_t>(chunk - pool_.Data()) / kChunk;
  }

  // The chunks live in one large buffer filled in at once: faulting in fresh
  // pages one by one while rows are copied costs more than writing them.
  LargeBuffer pool_;
  std::mutex mutex_;
  unsigned lanes_;
  std::condition_variable jobReady_[kMaxLanes], chunkFree_, jobDone_;
  std::deque<Job> jobs_[kMaxLanes];
  std::vector<char*> freeChunks_;
  std::vector<unsigned> chunkUsers_;  // lanes still to write each chunk
  unsigned nextReleaseLane_ = 0;
  bool stopping_ = false;
  std::thread threads_[kMaxLanes];
};

}  // namespace logcsv
