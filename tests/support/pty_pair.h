#pragma once
// A real pseudo-terminal for a simulated device: the program under test
// opens SlavePath() as its serial port; the simulator reads and writes the
// master side. Both ends start raw.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace testsupport {

class PtyPair {
public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool Ok() const { return master_ >= 0; }
  int MasterFd() const { return master_; }
  const std::string& SlavePath() const { return slavePath_; }
  // The terminal device of the program's end (its st_rdev); 0 without one.
  dev_t SlaveDevice() const;

  // The speed the program set on its end (read back through the master).
  uint32_t ProgramBaud() const;

  // Master-side helpers for simulators.
  bool WriteAll(const void* data, std::size_t size);
  bool WriteAll(const std::string& text) { return WriteAll(text.data(), text.size()); }
  // Reads what arrives within timeoutMs real milliseconds (at least one byte
  // unless the time-out passes); "" on time-out.
  std::string ReadSome(int timeoutMs);
  // Reads until `count` bytes arrived or the time-out passed.
  std::string ReadExactly(std::size_t count, int timeoutMs);
  // Drops the line: closes the master, so the program's reads fail.
  void Hangup();

private:
  // Read by the fake clock from the program's threads while a simulator may
  // hang the line up.
  std::atomic<int> master_{-1};
  int slaveKeep_ = -1;  // keeps the slave alive between program opens
  std::string slavePath_;
};

}  // namespace testsupport
