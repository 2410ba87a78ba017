#pragma once
#include <string>
#include <string_view>

namespace logcsv {

// A whole file mapped for reading: no copy and no zero-filled buffer, which
// on a full log cost more than the conversion's own work.
class FileText {
public:
  FileText() = default;
  ~FileText();
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;

  // False when the file cannot be opened or mapped.
  bool Open(const std::string& path);
  std::string_view View() const { return {data_, size_}; }

private:
  void Release();
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  void* mapping_ = nullptr;
};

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
