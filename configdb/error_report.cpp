// Error reports: one stamped line appended to ErrorReports.txt in the
// current folder, and a message box naming the operation and its location.
#include <cstdio>
#include <ctime>

#include "configdb/sql_helpers.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"

namespace configdb {
namespace {

// Callers pass their source path; only its last component is reported.
std::string FileNameOf(const char* sourcePath) {
  std::string path = sourcePath ? sourcePath : "";
  auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

void ReportError(const char* message, int code, const char* sourcePath, unsigned line) {
  const std::string text = message ? message : "";
  const std::string file = FileNameOf(sourcePath);
  const std::string boxText = text + "\r\n(" + file + " = " + std::to_string(line) + ")\r\n";

  std::tm now = platform::LocalTimeNow();
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &now);
  char head[160];
  std::snprintf(head, sizeof head, "%s Error %06X (", stamp, static_cast<unsigned>(code));
  // The message is data: it is appended as it is, never used as a format.
  std::string reportLine = head + file + "." + std::to_string(line) + ") " + text + "\r\n";
  platform::AppendToFile(platform::ResolvePath("ErrorReports.txt"), reportLine, true);

  const std::string caption = code == 0 ? std::string("Error ") : "Error " + std::to_string(code) + " ";
  SqlLog(caption + boxText);
  SqlFirstErrorHook();
  platform::ShowMessageBox(boxText, caption, platform::kMbOk);
}

}  // namespace configdb
