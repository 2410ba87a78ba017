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
