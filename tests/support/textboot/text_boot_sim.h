#pragma once
// A simulated text bootloader on the master side of a real pseudo-terminal:
// banner and signature line, "#" synchronisation, flash page writes in the
// 3-bytes-to-4-characters encoding, page checksums, EEPROM block writes and
// the "q01" restart; in front of it an application that echoes what it
// gets and restarts into the bootloader on "reset". It holds the flash and
// EEPROM that tests compare and can be told to fail.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/busy_targets.h"
#include "tests/support/pty_pair.h"

namespace testsupport {

enum class TextBootStart {
  Announced,    // has just printed its banner (waiting in the line for the program)
  Idle,         // sits in the bootloader and has printed nothing
  Application,  // the application runs; "reset" restarts into the bootloader
  Silent,       // nothing answers at all
};

struct TextBootConfig {
  TextBootStart start = TextBootStart::Announced;
  uint16_t signature = 0x9514;               // after 0x1E
  uint8_t fuses[4] = {0xFF, 0xDF, 0xFF, 0xDA};
  int revision = 0;                          // -1: the signature line has none
  uint32_t pageSize = 128;
  uint32_t flashSize = 32768;
  uint32_t bootStart = 0x7800;               // writes at or above it are refused
  std::string version = "1.03";
  bool badCrcOnRestart = false;              // reports "bad crc" instead of "rs232"
  int errorOnPage = -1;                      // answers "error" to this page's data
  int corruptPage = -1;                      // stores this page with one byte changed
  int eepromErrorBlock = -1;                 // answers "error" to this EEPROM block (256: to all)
  bool badCommandEcho = false;               // echoes commands wrongly
  char stallOnCommand = 0;                   // on this command: a line never completed
};

class TextBootSim {
public:
  using Start = TextBootStart;
  using Config = TextBootConfig;

  explicit TextBootSim(PtyPair& pty, const Config& config = Config());
  ~TextBootSim();
  TextBootSim(const TextBootSim&) = delete;
  TextBootSim& operator=(const TextBootSim&) = delete;

  void Stop();

  std::vector<uint8_t> Flash();
  void SetFlash(uint32_t address, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> Eeprom();
  // How often each page was written; checksum queries; restarts; EEPROM
  // blocks written in order.
  std::vector<int> PageWrites();
  int CrcQueries();
  int Restarts();
  std::vector<int> EepromBlocks();
  int Syncs();

  // The bootloader's page decoding (4 characters to 3 bytes); false on a
  // character outside 0x20..0x5F.
  static bool DecodePage(const std::string& text, std::size_t size, std::vector<uint8_t>& out);
  static std::size_t EncodedLength(std::size_t size);

private:
  enum class Mode { Application, Boot, PageData, EepromData, Silent };
  void Loop();
  void Handle(char c);
  void HandleCommand();
  void Send(const std::string& text);
  std::string BannerBurst(bool afterRestart);

  PtyPair& pty_;
  Config config_;
  std::mutex mutex_;
  Mode mode_;
  std::string command_;
  std::string data_;
  std::string appLine_;
  int target_ = 0;
  std::vector<uint8_t> flash_;
  std::vector<uint8_t> eeprom_;
  std::vector<int> pageWrites_;
  std::vector<int> eepromBlocks_;
  int crcQueries_ = 0;
  int restarts_ = 0;
  int syncs_ = 0;
  std::atomic<bool> stop_{false};
  BusyTargetState busy_{pty_};
  std::thread thread_;
};

}  // namespace testsupport
