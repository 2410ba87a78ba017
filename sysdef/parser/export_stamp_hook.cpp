// The one installed export-stamp check the parser hands every stamp to
// (export_stamp_hook.h).
#include "sysdef/parser/export_stamp_hook.h"

#include <mutex>

namespace sysdef {

namespace {

std::mutex g_checkMutex;
ExportStampCheck& InstalledCheck() {
  static ExportStampCheck check;
  return check;
}

}  // namespace

void SetExportStampCheck(ExportStampCheck check) {
  std::lock_guard lock(g_checkMutex);
  InstalledCheck() = std::move(check);
}

int RunExportStampCheck(const std::string& stamp) {
  ExportStampCheck check;
  {
    std::lock_guard lock(g_checkMutex);
    check = InstalledCheck();
  }
  return check ? check(stamp) : 0;
}

}  // namespace sysdef
