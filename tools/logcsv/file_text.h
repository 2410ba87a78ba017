#pragma once
#include <string>

namespace logcsv {

// Reads a whole file into `out`, sized once from the file's length (the
// growing reads of a general reader cost more than the conversion itself on
// a full log). False when the file cannot be opened or read.
bool ReadFileText(const std::string& path, std::string& out);

}  // namespace logcsv

namespace logcsv {

// A file written through one large buffer of our own.
class OutputFile {
public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or empties the file.
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  explicit operator bool() const { return IsOpen(); }
  void Write(const std::string& text);
  void Write(const char* text, std::size_t size);
  // Flushes and closes; false when anything failed to reach the file. True
  // for a file that was never opened.
  bool Close();

private:
  void Flush();
  int fd_ = -1;
  bool failed_ = false;
  std::string buffer_;
};

}  // namespace logcsv
