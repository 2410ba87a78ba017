#pragma once
// Modem lines for tests: every DTR, RTS and break request is recorded as
// "DTR+", "DTR-", "RTS+", "RTS-", "BRK+" or "BRK-", and the carrier the
// test sets is reported as the modem status. A pseudo-terminal has no modem
// lines, so sequences are checked through this instead.
#include <mutex>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace testsupport {

// Shared between the test and the port that owns the lines.
struct ModemLineRecord {
  std::mutex mutex;
  std::vector<std::string> calls;
  bool carrier = true;

  std::vector<std::string> Calls();
  void Clear();
  void SetCarrier(bool on);
};

class RecordingModemLines final : public platform::ModemLines {
public:
  explicit RecordingModemLines(ModemLineRecord& record) : record_(record) {}
  int SetDtr(int, bool on) override { return Note(on ? "DTR+" : "DTR-"); }
  int SetRts(int, bool on) override { return Note(on ? "RTS+" : "RTS-"); }
  int SetBreak(int, bool on) override { return Note(on ? "BRK+" : "BRK-"); }
  int GetStatus(int, unsigned& status) override;

private:
  int Note(const char* what);
  ModemLineRecord& record_;
};

}  // namespace testsupport
