#pragma once
// The main program's in-memory model of a system: its records, networks and
// compiled statement tables, the lookups the device-side dialogs use, and the
// configuration-file parser that fills them. The three process-wide slots
// (model_slots.h) own the models; CurrentSystemCompiler names the one the
// dialogs work on.
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sysdef/mapping/address_ranges.h"
#include "sysdef/host/capture_reader.h"
#include "sysdef/model/compile_state.h"
#include "sysdef/model/esn_text.h"
#include "sysdef/host/host_archives.h"
#include "sysdef/capture/host_capture.h"
#include "sysdef/capture/host_packet.h"
#include "sysdef/mapping/mapping_nodes.h"
#include "sysdef/state/model_slots.h"
#include "sysdef/parser/route_table.h"
#include "sysdef/capture/system_archive.h"
#include "sysdef/model/system_records.h"
#include "sysdef/tree/system_tree.h"
#include "sysdef/parser/tables_data.h"

namespace devicelink {
class LinkSession;
}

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
// The parameter names the loaded files gave each I/O class (classes 0..10).
constexpr int kNamedIoClasses = 11;
constexpr std::size_t kParameterNamePositions = 30;

// How far from the wanted version a version folder may be and still be
// loaded.
constexpr int kVersionWindowSeconds = 86400;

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
  // Reset followed by the load of the fresh model for the host the link
  // names; 0 when there is no current model or it is loaded and not
  // flagged for reload. Without a link the load is for the host the model
  // last compiled for, none connected.
  static int Reload(const CaptureLink& link);
  static int Reload();

  // Sets the model's name, version and folder paths under the program
  // folder's "Tavix_Systems" and locates them (a day's window). Names come
  // from devices and databases: each becomes one safe folder name that
  // stays inside its parent. With `createFolders` a missing "Tavix_Systems"
  // is made and the location tried again.
  int SelectSystem(const std::string& name, const std::string& version, bool createFolders);
  // Where the model's folders stand (LocatedResult). The wanted version's
  // folder, else the nearest one 1800, 3600, ... seconds either side (later
  // before earlier) within windowSeconds, becomes the folder being loaded.
  int LocateSystemFolder(int windowSeconds);
  // Creates every folder of the path, relative to the program folder (a
  // path starting with "/" as it is); true when all exist afterwards. A
  // relative path may not leave the program folder.
  static bool MakeFolderPath(const std::string& path);

  // Loads the selected system: its files compiled in order (host,
  // template, base, units), then its tables and route, the questions the
  // outcome calls for, and the tree, archive and capture of a loaded
  // system. Returns the load state. The capture is built for the host the
  // link names.
  int LoadSystem(const CaptureLink& link);
  // Sets the used flag of every tree I/O a mapping, a value node or a link
  // names.
  void MarkMappedIos(SystemTree* tree);

  // --- Archives a v3 host keeps (host_archive_access.cpp).
  // Asks a v3 host from v3.08 on ("show tvz") for its archives and chooses
  // the newest sound one. `hostVersion` and `hostEsnText` are the connected
  // host's. Returns the chosen index; kNoSoundArchive (-1) when the listing
  // held none; kArchiveListNotRead (-2) when no listing was read (the list
  // is empty then too).
  int ListHostArchives(devicelink::LinkSession& link, const std::string& hostVersion,
                       const std::string& hostEsnText);
  // Reads the chosen archive from the host into `filePath`: 1 written, 0 no
  // archive chosen, -1 the blocks held no data, -2 the file cannot be
  // written, -3 the archive failed its checks, -4 the host gave no blocks.
  int FetchHostArchive(devicelink::LinkSession& link, const std::string& filePath,
                       CaptureReadProgress* progress = nullptr);
  // Compares the chosen archive with the systems database and with the
  // system in the host's capture; the result is also kept.
  int CheckHostArchive();
  // Hands a fetched archive to the main dialog's timed import: the sequence
  // starts from its first step with the host's model edited and reloaded.
  // Returns 1.
  int QueueArchiveImport(const std::string& filePath, unsigned flags);
  // The base's route tables against the loaded route: -1 when the base's
  // route table was never programmed; 0 when they agree or the system has
  // no route; else 2 (slot tables) or 4 (group tables), or 16 (wakeup
  // masks) plus 8 (group masks); 1 is added when the cycles differ.
  int CompareWithHost(const std::array<uint8_t, kRouteSlots>& slots, const std::array<uint8_t, kRouteGroups>& groups,
                      const std::array<uint8_t, kRouteSlots / 8>& wakeupMask, uint32_t groupMask, int baseCycle);

  // --- Single parameter values (parameter_access.cpp). Null, false or
  // 0xFFFFFFFF for a missing record or I/O, and for a slot, I/O position,
  // parameter index or name the record does not have.
  // The value's place: the byte holding a bit-valued parameter's bit, else
  // its first byte. Remembers the parameter (locatedParameter).
  uint8_t* LocateParam(UnitRecord* record, int slot, int io, int parameter);
  // A bit-valued parameter's bit set for a value other than 0 and cleared
  // for 0; any other parameter takes the value's low bytes, little-endian,
  // as many as its size (at most 4).
  uint8_t* SetParamValue(UnitRecord* record, int slot, int io, int parameter, uint32_t value);
  bool SetParamByName(UnitRecord* record, const IoEntry* io, std::string_view name, uint32_t value);
  // 0 or 1 for a bit, else the value's first bytes (at most 4) as a
  // little-endian number.
  uint32_t GetParamByName(UnitRecord* record, const IoEntry* io, std::string_view name);
  // Parameter `parameter` of I/O position `io` of card slot `slot`, and of
  // an I/O entry; null when the record has none.
  static ParameterEntry* ParameterOf(UnitRecord& record, int slot, int io, int parameter);
  static ParameterEntry* ParameterOfIo(UnitRecord& record, const IoEntry& io, int parameter);
  // Where the parameter's value lies in the record's value image: the byte
  // holding its bit (*bit 0..7), else its first byte (*size bytes, at most
  // 4; *bit -1). Null when it lies outside the image.
  static uint8_t* ParameterValue(UnitRecord& record, const ParameterEntry& parameter, int* size, int* bit);

  // Lookups; null when nothing matches.
  // The first host record (of the host record count) with this ESN; marks
  // the capture programming's blackbox trace with -7 when none has it.
  HostRecord* FindHostRecordByEsn(const EsnBytes& esn);
  // A unit whose card-0 ESN matches wins over one whose own ESN matches.
  UnitRecord* FindUnitByEsn(const EsnBytes& esn);
  const UnitRecord* FindUnitByEsn(const EsnBytes& esn) const;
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

  // --- The compile of a load's files.
  // Prepares a load: the image option word, the mapping lists with the end
  // nodes of ranges 0, 2 and 4, the range bounds, the links, the system
  // tree and the route table. Run by the constructor too.
  void ResetCompileState();
  // Drops the value nodes and links and the host's special words; unless
  // `keep`, also resets the range records and the output lists.
  void ResetAddressRanges(bool keep);
  // Where a new node of that key goes: after the returned node, or at the
  // head when it is end() (the order rule of mapping_nodes.h).
  OutputList::iterator FindOutputNodeAtOffset(int range, uint16_t offset);
  InputList::iterator FindInputNodeByWord(int unitListIndex, uint16_t word);

  // The unit image builder's first step: the record's card slots and I/O
  // entries (type, class and parameter count of each I/O, the size of its
  // variable-size parameter) from its declaration stream and the catalogue,
  // and the desired-address flags. 0, or -1 with the reason in the debug log
  // and compile.buildMessage.
  int FillIoEntries(UnitRecord& record);
  // The whole image: I/O and parameter entries, value image and mask, bit
  // table, log words, and the image serialised with the load's tag. 0 or -1
  // as above; the record keeps what was filled before a failure.
  int BuildUnitImage(UnitRecord& record);
  // Builds the record's image in compile.imageBuffer; L + 6, or -1 for an
  // unknown kind or an image beyond the buffer.
  int SerializeUnitImage(const UnitRecord& record, int kind, int tag);

  // The file's values into the record's value image.
  void WriteFileValues(UnitRecord& record);
  // The file's links not yet compiled, then its mappings. The host file's
  // mappings name no unit (isHost).
  void CompileFileMappings(UnitRecord& record, bool isHost);
  // One mapping (or the link it stands for) into the mapping lists; without
  // a record only the range bounds grow.
  void CompileMapping(LinkNode* link, const MapEntry& entry, UnitRecord* record, int imageOffset, int itemCount,
                      uint8_t descriptor, int bitPosition);
  // The 0-based index of the record's unit-list entry, added when missing;
  // -1 when the list is full.
  int FindOrAddUnitListEntry(UnitRecord& record);
  // Orders the links by number, sources first, marks targets on another
  // unit than their source, and counts the usable links.
  void SortAndCountLinks();
  // The host's I/O link table; its length, 0 (and nothing) without links.
  int BuildLinkSection(std::vector<uint8_t>& out);
  void FreeLinkList();
  void FreeCompiledMappings();

  // The "Tables.tavix" of the folder being loaded; 0 or a TablesFileError.
  int ParseTablesFile(const std::string& fileName);
  int ParseTablesStream(std::FILE* file);
  // The tables section of the capture; its length, 0 without tables.
  int BuildTablesSection(std::vector<uint8_t>& out);
  // The route file of the folder being loaded; 0 or a RouteFileError. The
  // debug log gets "Load_Route=" with the path and the result.
  int ReadRouteFile(const std::string& fileName);
  int ReadRouteStream(std::FILE* file, const std::string& path);
  void ClearRouteTable() { route.Clear(); }

  // --- The host capture.
  // Builds the capture of the compiled model into `packets` for the host
  // the link names: the number of blocks, or kCaptureTooLarge (nothing
  // built, captureProblem says why). Each build starts from the compiled
  // mappings and leaves them as they were, so a rebuild for another host
  // gives that host's capture of the same system.
  int BuildCapture(const CaptureLink& link, HostPacketList& packets);
  // Frees the model's packets and builds them again (after a device was
  // identified); the result as BuildCapture.
  int RebuildCapture(const CaptureLink& link);
  void FreeCapturePackets();
  // Section 1 from its name length on: it opens the archive section too.
  std::vector<uint8_t> BuildSystemBlock();
  int BuildTypeSection(std::vector<uint8_t>& out) const;
  // The 1-based position, among the card kind's variants, of its highest
  // variant in use; 0 when none is.
  int CountUsedCardVariants(int cardKind) const;
  // The record's unit section for the capture's host version.
  int BuildUnitSection(const UnitRecord& record, std::vector<uint8_t>& out);
  int BuildLogSection(std::vector<uint8_t>& out);
  // Writes head, system block and digest in front of the archive's bytes;
  // `content` then spans the section. 0 (and the section left out) without
  // an archive or when they do not fit in front of it.
  int BuildArchiveSection(std::span<const uint8_t>* content);
  // An archive section as read back from a host: *cursor at its first byte,
  // total the bytes read. The archive's length, with *cursor at its first
  // byte; an ArchiveHeadError with *cursor null; 0 without a cursor.
  static int CheckArchiveHead(const uint8_t** cursor, std::size_t total);

  // --- The host address-range tables (section 5).
  // Clips outputs that run into the next one and gives inputs of one
  // address a shared fn_multi_bit entry.
  void ResolveSharedAddresses();
  // The section; its length, or 0 when the playback values are more than
  // the host takes (the message is shown and the load fails).
  int BuildRangeSection(std::vector<uint8_t>& out, const CaptureLink& link);
  // The memory block position of A - 1 (`offset`) in `range`, or in the
  // range its value names from 10000 on, or in the first of ranges 0..5
  // that holds it for -1; kMbi... when none does.
  int AddressToMbi(uint32_t offset, int range) const;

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
  std::array<HostArchiveEntry, kHostArchiveSlots> hostArchives{};

  // What the last load said: its messages joined ("" when it had none), the
  // summary written to the debug log, and the question it prepared.
  std::string loadErrors;
  std::string loadSummary;
  std::string loadQuestion;
  // The parameter LocateParam found last.
  ParameterEntry* locatedParameter = nullptr;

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
  uint16_t linkSourceTotal = 0;
  uint16_t linkTargetTotal = 0;
  std::array<uint16_t, kPlaybackSlotCount + 1> playbackSlots{};  // slots 1..48
  uint8_t playbackUsed = 0;
  // Special addresses of the drill-down and information I/Os (first of each).
  uint16_t drillDownAddress = 0;
  uint16_t bitmapSizesAddress = 0;
  uint16_t availabilityMapAddress = 0;
  uint16_t anyErrorAddress = 0;

  CompileState compile;
  // Per I/O class and parameter position, the name the loaded files gave
  // it; a single space where they gave different names.
  std::array<std::array<std::string, kParameterNamePositions>, kNamedIoClasses> parameterNames{};
  MappingState mapping;
  std::unique_ptr<SystemTree> systemTree;
  TablesData tables;
  RouteTable route;

  // The capture: its packets in block order, the host version it was built
  // for, and why the last build made none.
  HostPacketList capturePackets;
  std::string captureHostVersion;
  std::string captureProblem;
  // The first "Exported:" stamp of the loaded files; "" when they had none.
  std::string loadExportStamp;
  SystemArchive archive;
  RangeBuild rangeBuild;

  // The parser's output for the file compiled last.
  std::vector<uint8_t> declarationStream;
  unsigned parseLine = 0;

  // Which file of the load claimed each playback slot (0 none); a slot
  // claimed by an earlier file is taken.
  std::array<unsigned, kPlaybackSlotCount + 1> playbackClaims{};
  unsigned parsedFileCount = 0;

  // Opens a file of the folder being loaded (of the current folder while
  // none is set); a name that would leave the folder, or that names no plain
  // file, opens nothing. `path` receives the path tried.
  std::FILE* OpenLoadFile(const std::string& fileName, std::string* path = nullptr) const;

private:
  // Steps of LoadSystem (system_loader.cpp).
  void ClearLoadedSystem();
  bool CompileLoadFile(const std::string& fileName, int kind, UnitRecord& record);
  int CompileKind(int kind);
  bool CompileFiles();
  void CompleteModel(const CaptureLink& link);
  void ReportMissingFolder();

  int FailBuild(const std::string& message);
  // The I/O a mapping names: the record's, or the template's for a
  // host-connection mapping; null when there is none.
  const IoEntry* MappedIo(const MapEntry& entry, const UnitRecord* record) const;
  ParameterEntry* MappedParameter(const MapEntry& entry, UnitRecord& record);
  int DoErrorOffset(const MapEntry& entry, const UnitRecord& record, int imageOffset) const;
  void NoteParameterName(int ioClass, std::size_t position, const char* name);
  void GrowRangeBounds(int range, int offset, int count);

  // Steps of the address-range tables (range_layout.cpp, range_section.cpp).
  struct RangePlacement;
  void NormalizeRanges();
  void LayOutFunctionArea();
  void PlaceRanges(RangePlacement& at);
  void PlaceSpecialArea(RangePlacement& at);
  void PlaceLogDataArea(RangePlacement& at);
  void LayOutMemoryBlock(const RangePlacement& at);
  bool PlaybackRefused(const CaptureLink& link);
  void CollectFunctionInputs();
  int AppendLogEntries(std::vector<uint8_t>& out);
};

constexpr uint32_t kParserFlagLogOutsideSerial = 0x1;

// Card 1 of a data-collection unit holds this card kind (776).
constexpr uint8_t kCardKindDcp = 5;
bool UnitRecordIsDcp(const UnitRecord* record);

// "YYYYMMDD_HHMMSS" stamps; false for any other text.
bool ParseVersionStamp(const std::string& text, long long* secondsOut);

int PopCount(uint32_t value);

}  // namespace sysdef
