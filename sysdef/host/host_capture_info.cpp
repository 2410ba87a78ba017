// The program-wide record of the capture in the connected host, behind a lock
// (host_capture_info.h).
#include "sysdef/host/host_capture_info.h"

#include <mutex>


namespace sysdef {

namespace {
std::mutex g_lock;
HostCaptureInfo g_info;
}  // namespace

HostCaptureInfo HostCapture() {
  std::lock_guard lock(g_lock);
  return g_info;
}

void SetHostCaptureSystem(const std::string& systemName, const std::string& systemVersion) {
  std::lock_guard lock(g_lock);
  g_info.systemName = systemName;
  g_info.systemVersion = systemVersion;
}

void SetHostCaptureMissing(bool missing) {
  std::lock_guard lock(g_lock);
  g_info.captureMissing = missing;
}

}  // namespace sysdef
