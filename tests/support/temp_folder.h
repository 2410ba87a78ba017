#pragma once
// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
#include <string>

namespace testsupport {

class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// Reads a whole file; "" when it cannot be read.
std::string ReadFileText(const std::string& path);

}  // namespace testsupport
