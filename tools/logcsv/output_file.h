#pragma once
// A converter output file written through large buffers, directly or by a
// background writer.
#include <string>
#include <string_view>

#include "tools/logcsv/background_writer.h"

namespace logcsv {

// Receives every byte a file is given, in the file's order, a whole buffer
// at a time. The text is only lent for the call: a tap copies what it keeps.
class TextTap {
public:
  virtual void Take(const char* text, std::size_t size) = 0;

protected:
  ~TextTap() = default;
};

class OutputFile {
public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or empties the file; an old file of ours is replaced by a new
  // one with its mode, which is cheaper than emptying it. With a writer, the
  // buffers are written and the old contents let go on its thread (which
  // must outlive the file); without one, here.
  // `lane` picks the writer thread; files written at the same time go
  // fastest on different lanes.
  bool Open(const std::string& path, BackgroundWriter* writer = nullptr, unsigned lane = 0);
  bool IsOpen() const { return target_.fd >= 0; }
  explicit operator bool() const { return IsOpen(); }
  void Write(std::string_view text) { Write(text.data(), text.size()); }
  void Write(const char* text, std::size_t size);
  // Room for `more` characters (at most a chunk) to form text in place;
  // Extend then makes what was formed there, up to `end`, part of the file.
  char* Room(std::size_t more);
  void Extend(const char* end);
  // Writes text the caller has no more use for, without copying it.
  void WriteOwned(std::string text);
  // From now on everything written here goes to `copy` as well (after what
  // was written to it so far), without a second copy in memory. `copy` must
  // stay open until this file is closed.
  void CopyTo(OutputFile& copy);
  // From now on `tap` receives what this file receives (including what
  // another file copies into it), as each buffer goes to the file. Set it
  // before writing; it must outlive the file or the next TapTo.
  void TapTo(TextTap* tap) { tap_ = tap; }
  // Flushes and closes; false when anything failed to reach the file. True
  // for a file that was never opened.
  bool Close();

private:
  void Flush();
  // Without a writer: writes to this file and its copy at once.
  void WriteDirectly(const char* text, std::size_t size);
  // Hands text on its way to this file (and its copy) to their taps.
  void Tap(const char* text, std::size_t size) const;
  bool Tapped() const { return tap_ || (copy_ && copy_->tap_); }
  // Hands what the buffer holds beyond tapped_ to the taps.
  void TapBuffered(const char* buffer, std::size_t size);
  BackgroundWriter* writer_ = nullptr;
  BackgroundWriter::Target target_;
  OutputFile* copy_ = nullptr;
  TextTap* tap_ = nullptr;
  char* chunk_ = nullptr;  // a writer's chunk, kChunk bytes
  std::size_t used_ = 0;
  // How much of the buffer being filled the taps have had: they get it in
  // pieces as it fills, so that little is left for them when it is closed.
  std::size_t tapped_ = 0;
  std::string formed_;      // Room where there is no chunk to form text in
  // Without a writer: what waits to be written here, up to about kChunk.
  // It grows with the text, so a small file costs no large buffer.
  std::string own_;
};

}  // namespace logcsv
