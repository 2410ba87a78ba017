#pragma once
// A FILE* that collects what a program part prints, for tests of console
// programs that write to the streams they are given.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

class OutputCapture {
public:
  OutputCapture() : file_(::open_memstream(&buffer_, &size_)) {}
  ~OutputCapture() {
    std::fclose(file_);
    std::free(buffer_);
  }
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  std::FILE* File() { return file_; }
  // Everything written so far.
  std::string Text() {
    std::fflush(file_);
    return std::string(buffer_, size_);
  }

private:
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

}  // namespace testsupport
