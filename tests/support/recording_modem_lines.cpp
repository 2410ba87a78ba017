/*
 * Every access to the shared record takes its mutex, because the port calls in from its own thread
 * while the test reads or changes the record.
 */
#include "tests/support/recording_modem_lines.h"

namespace testsupport {

std::vector<std::string> ModemLineRecord::Calls() {
  std::lock_guard lock(mutex);
  // A copy, so the test can inspect it while calls keep arriving.
  return calls;
}

void ModemLineRecord::Clear() {
  std::lock_guard lock(mutex);
  calls.clear();
}

void ModemLineRecord::SetCarrier(bool on) {
  std::lock_guard lock(mutex);
  carrier = on;
}

int RecordingModemLines::GetStatus(int, unsigned& status) {
  std::lock_guard lock(record_.mutex);
  // Only the carrier bit is ever reported.
  status = record_.carrier ? static_cast<unsigned>(platform::kModemCarrier) : 0u;
  return platform::kSerialOk;
}

int RecordingModemLines::Note(const char* what) {
  std::lock_guard lock(record_.mutex);
  record_.calls.push_back(what);
  return platform::kSerialOk;
}

}  // namespace testsupport
