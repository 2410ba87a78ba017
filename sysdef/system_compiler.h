#pragma once
// The in-memory model of one system as the device-side dialogs see it, and
// the three process-wide slots that hold the activated system, the system
// found in the connected host and a third one used by imports.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sysdef {

// The host's settings as the host queries of the main program fill them.
struct HostRecord {
  uint8_t controlMode = 255;
  uint8_t hostId = 0;
  uint8_t network = 0;
  uint8_t secondModbusId = 0;
  uint8_t speedParity = 0;
  uint8_t mappingOrder = 0;
  uint8_t txDelay = 0;
  uint8_t refresh = 0;
  uint8_t delayedDo = 0;
  uint8_t periodShifts = 0;
  uint16_t cfgWord = 0;
  uint16_t coilOffset = 0;
  uint16_t inputOffset = 0;
  uint16_t secondCoilOffset = 0;
  uint16_t secondInputOffset = 0;
  uint32_t errorTimeout = 0;
};

struct UnitRecord {
  std::array<uint8_t, 8> esnBcd{};
  std::string name;
};

// Where a system's folder was found (SelectSystem, LocateSystemFolder).
enum LocatedResult : int {
  kNoSystemsFolder = 0,
  kNoSystemName = 1,
  kSystemFolderMissing = 2,
  kVersionFolderMissing = 3,
  kVersionFolderFound = 4,
  kVersionFolderWithArchive = 5,
};

constexpr const char* kSystemsFolderName = "Tavix_Systems";

class SystemCompiler {
public:
  SystemCompiler() = default;

  // Sets the model's name, version and folder paths under the program
  // folder's "Tavix_Systems" and returns where the folders stand. Names
  // come from devices and databases: each becomes one safe folder name that
  // stays inside the systems folder.
  int SelectSystem(const std::string& name, const std::string& version, bool createFolders);
  // The located result of the model's own system; a version folder whose
  // stamp lies within windowSeconds of the wanted one counts as found.
  int LocateSystemFolder(int windowSeconds);
  // Loads the model's system again; the configuration-file loader is not
  // part of this build, so the model stays "not loaded" (a negative result).
  int Reload();

  const UnitRecord* FindUnitByEsn(const std::array<uint8_t, 8>& esnBcd) const;

  std::string systemName;
  std::string systemVersion;
  std::string systemsFolder;
  std::string systemFolder;
  std::string versionFolder;
  int loadState = 0;  // 3 loaded
  int locatedResult = 0;
  uint8_t reloadFlag = 0;
  uint8_t loadProblem = 0;
  int hostArchiveIndex = -1;
  int hostArchiveComparison = 0;
  int fileStateBits = 0;  // 2, 4, 8: problems found in the system's files
  std::vector<UnitRecord> units;
  HostRecord host;
};

// "YYYYMMDD_HHMMSS" stamps; false for any other text.
bool ParseVersionStamp(const std::string& text, long long* secondsOut);

// ESN text of 16 digits into 8 BCD bytes; true when a character was not a
// digit (the bytes then hold what was read up to it).
bool EsnTextToBcd(const std::string& text, std::array<uint8_t, 8>& out);

// The slots: 1 the activated system, 2 the system in the connected host, 4
// a third model for imports. Each owns its model.
enum ModelSlot : int { kSlotActivated = 1, kSlotHost = 2, kSlotThird = 4 };
SystemCompiler* ModelInSlot(int slot);
// Creates the slot's model when missing (flagged for reload) and returns it.
SystemCompiler* EnsureModelInSlot(int slot);
void SetModelInSlot(int slot, SystemCompiler* model);  // takes ownership
void DeleteAllModels();
SystemCompiler* CurrentSystemModel();
void SetCurrentSystemModel(SystemCompiler* model);

}  // namespace sysdef
