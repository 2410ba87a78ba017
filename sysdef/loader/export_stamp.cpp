// The export stamps of a load compared with each other and with the program's
// own (export_stamp.h), and the stamp shifted by a number of seconds.
#include "sysdef/loader/export_stamp.h"

#include <ctime>
#include <mutex>

#include "devicelink/link/transcript.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/writer/file_head.h"

namespace sysdef {

namespace {

std::mutex g_lock;
std::string g_stamp;
bool g_remembered = false;
int g_state = kNoStampSeen;

constexpr const char* kUnreadableShift = "20200202_120000";

}  // namespace

// The writer names the program by the same version text the device link
// reports.
static_assert(std::string_view(kExportProgramVersion) == devicelink::kProgramVersionText);

std::string ProgramStampText() { return ExportStampText(); }

int CheckExportStamp(const char* text, bool remember) {
  std::lock_guard lock(g_lock);
  if (!text) {
    g_stamp.clear();
    g_remembered = false;
    g_state = kNoStampSeen;
    return 0;
  }
  std::string stamp(text);
  while (!stamp.empty() && (stamp.back() == '\r' || stamp.back() == '\n')) stamp.pop_back();
  if (stamp.empty()) return kEmptyStamp;
  if (remember) {
    if (g_remembered) {
      if (stamp != g_stamp) g_state = kStampsDisagree;
      return g_state;
    }
    g_stamp = stamp;
    g_remembered = true;
  }
  const int result = stamp == ProgramStampText() ? kStampIsOurs : kStampDiffers;
  if (remember) g_state = result;
  return result;
}

int ExportStampStateNow() {
  std::lock_guard lock(g_lock);
  return g_state;
}

std::string RememberedExportStamp() {
  std::lock_guard lock(g_lock);
  return g_remembered ? g_stamp : std::string();
}

std::string ShiftStamp(const std::string& stamp, long long seconds) {
  long long when = 0;
  if (!ParseVersionStamp(stamp, &when)) return kUnreadableShift;
  const std::time_t shifted = static_cast<std::time_t>(when + seconds);
  std::tm tm{};
  if (!gmtime_r(&shifted, &tm) || tm.tm_year + 1900 < 1000 || tm.tm_year + 1900 > 9999) return kUnreadableShift;
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &tm);
  return text;
}

}  // namespace sysdef
