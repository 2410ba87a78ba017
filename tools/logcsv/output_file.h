#pragma once
// A converter output file: created or emptied when opened (an existing file
// keeps its mode, links and owner), written through a buffer.
#include <string>
#include <string_view>

namespace logcsv {

class OutputFile {
public:
  OutputFile() = default;
  ~OutputFile() { Close(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // Nothing happens on a file that is not open.
  void Write(std::string_view text);
  // Writes what waits and closes; false when any of it did not reach the
  // file. True for a file that was never opened.
  bool Close();

private:
  void Flush();
  int fd_ = -1;
  bool failed_ = false;
  std::string buffer_;
};

}  // namespace logcsv
