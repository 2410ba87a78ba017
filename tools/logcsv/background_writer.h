#pragma once
// One thread that writes the converter's output while the conversion goes
// on: what is handed over for a file reaches it in the order it was handed
// over, and the old contents of replaced files are let go on that thread, so
// the pass itself never waits on the file system until a file is closed.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace logcsv {

// Writes all of the bytes, through interruptions and short writes; false
// when the file takes no more.
bool WriteWhole(int fd, const char* data, std::size_t size);

class BackgroundWriter {
public:
  // What the writer knows of one open file; owned by the file's writer side.
  struct Target {
    int fd = -1;
    bool failed = false;   // a write did not reach the file
    unsigned pending = 0;  // jobs handed over and not yet done
  };

  static constexpr std::size_t kChunk = 256 * 1024;

  BackgroundWriter();
  // Finishes every job first.
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // A chunk of kChunk bytes to fill; waits while every chunk is taken.
  char* TakeChunk();
  // Gives back a chunk that was taken and never handed over.
  void ReturnChunk(char* chunk);
  // Writes the first `size` bytes of the chunk to the target's file (and to
  // `copy`'s, when given) after everything handed over before it; the chunk
  // is reused afterwards.
  void Submit(Target& target, Target* copy, char* chunk, std::size_t size);
  // The same for text the caller has no more use for.
  void Submit(Target& target, Target* copy, std::string text);
  // Waits until everything handed over for the target is written; false
  // when any of it failed.
  bool Finish(Target& target);
  // Closes a descriptor on the writer's thread (an unlinked old file, whose
  // blocks are freed when its last descriptor goes).
  void Release(int fd);

private:
  struct Job {
    Target* target = nullptr;  // null: close `fd`
    Target* copy = nullptr;    // a second file that gets the same bytes
    char* chunk = nullptr;
    std::size_t size = 0;
    std::string text;
    int fd = -1;
  };
  void Add(Job job);
  void Run();

  // The chunks live in one mapping filled in at once: faulting in fresh
  // pages one by one while rows are copied costs more than writing them.
  char* pool_ = nullptr;
  std::size_t poolSize_ = 0;
  std::mutex mutex_;
  std::condition_variable jobReady_, chunkFree_, jobDone_;
  std::deque<Job> jobs_;
  std::vector<char*> freeChunks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace logcsv
