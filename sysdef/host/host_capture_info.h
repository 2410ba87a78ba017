#pragma once
// What the program knows of the capture in the connected host: the system
// name and version its system block gives (the setup dialog's capture
// information reader writes them) and whether the host said it holds no
// capture at all (the capture reader sets that). Any thread may read and
// write them.
#include <string>

namespace sysdef {

struct HostCaptureInfo {
  std::string systemName;
  std::string systemVersion;
  bool captureMissing = false;
};

HostCaptureInfo HostCapture();
void SetHostCaptureSystem(const std::string& systemName, const std::string& systemVersion);
void SetHostCaptureMissing(bool missing);

}  // namespace sysdef
