#pragma once
// The main program's in-memory model of a system: its records, networks and
// compiled statement tables, the lookups the device-side dialogs use, and the
// configuration-file parser that fills them. The three process-wide slots
// (model_slots.h) own the models; CurrentSystemCompiler names the one the
// dialogs work on.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "sysdef/model_slots.h"
#include "sysdef/system_records.h"

namespace sysdef {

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

// Load states.
constexpr int kNothingLoaded = 0;
constexpr int kLoadingOrFailed = 1;
constexpr int kLoaded = 3;

// Table sizes of the model, kept as limits.
constexpr std::size_t kMaxHostRecords = 4;
constexpr std::size_t kMaxUnitRecords = 256;
constexpr std::size_t kMaxMapEntries = 256;
constexpr std::size_t kMaxValueEntries = 256;
constexpr std::size_t kMaxDesiredParameters = 100;
constexpr std::size_t kMaxLogMapEntries = 256;  // per file
constexpr std::size_t kMaxFunctionMapEntries = 1000;  // per load
constexpr int kPlaybackSlotCount = 48;
constexpr int kPlaceholderCounters = 30;

// One archive a host keeps.
struct HostArchiveEntry {
  uint16_t firstBlock = 0;
  uint16_t lastBlock = 0;
  std::string systemName;
  std::string versionStamp;
  std::string buildStamp;
};

class SystemCompiler {
public:
  // The new model becomes CurrentSystemCompiler.
  SystemCompiler();
  virtual ~SystemCompiler();
  SystemCompiler(const SystemCompiler&) = delete;
  SystemCompiler& operator=(const SystemCompiler&) = delete;

  // Replaces the current model, in the slot that owns it, by a fresh one that
  // keeps the system name and version, the device status word, the
  // unaligned-map flag and the host archive list. Does nothing when there is
  // no current model, when no slot owns it, or when it is idle (nothing
  // loaded and no reload wanted).
  static void Reset();
  // Reset followed by the load of the fresh model; 0 when there is no current
  // model or it is loaded and not flagged for reload. Until the system
  // loader is part of the build the fresh model stays unloaded and its load
  // state (0) is the result.
  static int Reload();

  // Sets the model's name, version and folder paths under the program
  // folder's "Tavix_Systems" and returns where the folders stand. Names
  // come from devices and databases: each becomes one safe folder name that
  // stays inside the systems folder.
  int SelectSystem(const std::string& name, const std::string& version, bool createFolders);
  // The located result of the model's own system; a version folder whose
  // stamp lies within windowSeconds of the wanted one counts as found.
  int LocateSystemFolder(int windowSeconds);

  // Lookups; null when nothing matches.
  // The first host record (of the host record count) with this ESN; marks
  // the capture programming's blackbox trace with -7 when none has it.
  HostRecord* FindHostRecordByEsn(const EsnBytes& esn);
  // A unit whose card-0 ESN matches wins over one whose own ESN matches.
  UnitRecord* FindUnitByEsn(const EsnBytes& esn);
  UnitRecord* FindUnitByEsnText(std::string_view text);  // first 16 characters
  UnitRecord* FindUnitByKey(uint16_t key);
  static int CardKindIndex(int code);

  // Placeholder card ESNs: model number, 0xEE and the card kind's counter.
  void MakePlaceholderCardEsn(int cardKind, EsnBytes& out);
  // Gives back the number the last placeholder took (an explicit CRDESN ESN
  // replaced it).
  void ReleasePlaceholderCardEsn();
  // The record's key from the last four characters of its ESN text, 10000
  // further on (16-bit) while a unit record has it or it lies outside
  // 20001..59999.
  void AssignUnitKey(UnitRecord& record) const;
  static void FreeRecordBuffers(UnitRecord& record);

  // Compiles one host, template, base or unit file of the folder being
  // loaded into the record; host is the host record later files copy host
  // settings into (the host file itself passes its own record). Returns the
  // declaration stream's size with its length word, or a negative code
  // (config_parser.h); parseLine then holds the line of the failure.
  int ParseConfigFile(const std::string& fileName, UnitRecord& record, HostRecord* host);
  // The same from an open file; fileName gives the record's ESN text.
  int ParseConfigStream(std::FILE* file, const std::string& fileName, UnitRecord& record, HostRecord* host);
  // Copies the last parsed declaration stream into the record.
  void AdoptDeclarationStream(UnitRecord& record) const { record.declarationStream = declarationStream; }

  // The unit image builder's first step: the record's card slots and I/O
  // entries (type, class and parameter count of each I/O) from its
  // declaration stream and the catalogue. 0, or -1 with the reason written
  // to the debug console.
  int FillIoEntries(UnitRecord& record) const;

  // --- State; the main program reads and writes several fields directly.
  int loadState = kNothingLoaded;
  uint32_t deviceStatus = 0;  // the device-side dialogs' word; kept across Reset
  int hostRecordCount = 0;
  int otherUnitCount = 0;
  int logMapEntryCount = 0;
  // The prompt code of the last load: 8 files missing, 4 errors, 2 upgrade.
  int fileStateBits = 0x8000;
  uint32_t parserFlags = 0;  // kParserFlagLogOutsideSerial
  uint8_t reloadFlag = 1;    // reload wanted
  uint8_t templateLoaded = 0;
  // An availability map mapped to a bit address that is not the first of a
  // group of eight; kept across Reset.
  uint8_t unalignedMapFlag = 0;

  std::string systemName;
  std::string systemVersion;
  std::string exportStamp = "yyyymmdd_hhmmss";
  std::string systemsFolder;
  std::string systemFolder;
  std::string versionFolder;  // the wanted version folder
  std::string loadFolder;     // the folder being loaded; parser file names are relative to it
  int locatedResult = 0;

  std::array<HostRecord, kMaxHostRecords> hostRecords{};
  // The first host record: the connected host's settings land here.
  HostRecord& host = hostRecords[0];
  std::array<NetworkRecord, 256> networks{};
  std::vector<UnitRecord> units;  // the unit records; at most kMaxUnitRecords
  UnitRecord templateRecord;      // the nonDCP template
  HostRecord* controllerHost = nullptr;  // the host record a CtrlType value came from

  // Host archives; kept across Reset.
  int hostArchiveCount = 0;
  int hostArchiveIndex = -1;
  int hostArchiveComparison = 0;
  std::array<HostArchiveEntry, 4> hostArchives{};

  std::array<uint32_t, kPlaceholderCounters> placeholderCounters{};
  int lastPlaceholderKind = 0;

  // Compiled statement tables. Per file: emptied when a file starts.
  std::vector<MapEntry> mapEntries;
  std::vector<ValueEntry> valueEntries;
  std::vector<uint32_t> desiredParameters;  // card x 32 + I/O
  std::vector<LogMapEntry> logMapEntries;
  // Per load.
  std::vector<FunctionMapEntry> functionMap;
  std::vector<LinkNode> links;
  std::size_t linkCursor = 0;  // the first link not yet compiled
  std::array<uint16_t, kPlaybackSlotCount + 1> playbackSlots{};  // slots 1..48
  uint8_t playbackUsed = 0;
  // Special addresses of the drill-down and information I/Os (first of each).
  uint16_t drillDownAddress = 0;
  uint16_t bitmapSizesAddress = 0;
  uint16_t availabilityMapAddress = 0;
  uint16_t anyErrorAddress = 0;
  // Card variants and I/O types some file of the load declared.
  std::array<bool, 29> variantInUse{};
  std::array<bool, 40> ioTypeInUse{};

  // The parser's output for the file compiled last.
  std::vector<uint8_t> declarationStream;
  unsigned parseLine = 0;

  // Which file of the load claimed each playback slot (0 none); a slot
  // claimed by an earlier file is taken.
  std::array<unsigned, kPlaybackSlotCount + 1> playbackClaims{};
  unsigned parsedFileCount = 0;
};

constexpr uint32_t kParserFlagLogOutsideSerial = 0x1;

// "YYYYMMDD_HHMMSS" stamps; false for any other text.
bool ParseVersionStamp(const std::string& text, long long* secondsOut);

// Packs the first 16 characters, two a byte, the first in the high nibble; a
// character that is not a decimal digit, or a missing one, becomes 0xF.
// True when such a character was seen.
bool EsnTextToBcd(const std::string& text, EsnBytes& out);

int PopCount(uint32_t value);

}  // namespace sysdef
