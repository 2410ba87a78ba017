#pragma once
// A converter output file written through large buffers, directly or by a
// background writer.
#include <string>
#include <string_view>

#include "tools/logcsv/background_writer.h"

namespace logcsv {

class OutputFile {
public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or empties the file. With a writer, the buffers are written on
  // its thread (which must outlive the file), and an old file of ours is
  // replaced by a new one so that its contents are let go on that thread
  // too; without one they are written here.
  // `lane` picks the writer thread; files written at the same time go
  // fastest on different lanes.
  bool Open(const std::string& path, BackgroundWriter* writer = nullptr, unsigned lane = 0);
  bool IsOpen() const { return target_.fd >= 0; }
  explicit operator bool() const { return IsOpen(); }
  void Write(std::string_view text) { Write(text.data(), text.size()); }
  void Write(const char* text, std::size_t size);
  // Writes text the caller has no more use for, without copying it.
  void WriteOwned(std::string text);
  // From now on everything written here goes to `copy` as well (after what
  // was written to it so far), without a second copy in memory. `copy` must
  // stay open until this file is closed.
  void CopyTo(OutputFile& copy);
  // Flushes and closes; false when anything failed to reach the file. True
  // for a file that was never opened.
  bool Close();

private:
  void Flush();
  BackgroundWriter* writer_ = nullptr;
  BackgroundWriter::Target target_;
  OutputFile* copy_ = nullptr;
  char* chunk_ = nullptr;  // a writer's chunk or own_, kChunk bytes
  std::size_t used_ = 0;
  std::string own_;
};

}  // namespace logcsv
