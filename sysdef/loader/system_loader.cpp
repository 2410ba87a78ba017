// The load of the activated system: every file of its version folder
// compiled in a fixed order, the questions the outcome calls for, and the
// system tree, archive and capture of a loaded system.
#include <strings.h>

#include "devicelink/debug/debug_log.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "sysdef/state/automation.h"
#include "sysdef/parser/config_parser.h"
#include "sysdef/loader/export_stamp.h"
#include "sysdef/parser/export_stamp_hook.h"
#include "sysdef/loader/file_search.h"
#include "sysdef/state/files_version_state.h"
#include "sysdef/loader/host_system_lookup.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/tree/system_tree_fill.h"

namespace sysdef {

namespace {

constexpr const char* kReportFileName = "TavixSystemReport.txt";
constexpr const char* kCaption = "Corvane";
constexpr uint32_t kDefaultFrequency = 500000000;
constexpr const char* kFilesMissingQuestion = "Files needed for system could not be found.\n\nGenerate system files now?";
constexpr const char* kAutoUpdateFailed =
    "Auto Update failed!\n\nFiles for system could not be found.\n\nFor the update to succeed, please:\n"
    " 1 - ensure system exists in database\n 2 - Activate the system\n 3 - try again";
constexpr const char* kUpgradeQuestion = "Tavix system files should be upgraded.\n\nUpgrade files now?";
constexpr const char* kNotAllFiles = "\n\nCould not load all files required for the system!   ";

// Prompt codes.
constexpr int kPromptUpgrade = 2;
constexpr int kPromptRegenerate = 4;
constexpr int kPromptFilesMissing = 8;

enum FileKind : int { kHostFile = 0, kTemplateFile = 1, kBaseFile = 2, kUnitFile = 3 };
constexpr const char* kKindWords[] = {"Host", "nonDCP", "Base", "*"};

// The generator's own files, which the unit pass leaves to their kinds. A
// unit may be called anything else, "Hostel pump" and "Basement" included.
bool IsSystemFile(const std::string& name) {
  for (const char* own : {"Host.tavix", "nonDCP.tavix", "Base.tavix", "Tables.tavix"})
    if (strcasecmp(name.c_str(), own) == 0) return true;
  return false;
}

// "<name> (<version>)", as the load's texts name the system.
std::string NameAndVersion(const std::string& name, const std::string& version) {
  return name + " (" + version + ")";
}

// Every "Exported:" stamp of the load's files goes to CheckExportStamp,
// remembered, while the load compiles them.
class StampCheckScope {
public:
  StampCheckScope() {
    CheckExportStamp(nullptr, false);
    SetExportStampCheck([](const std::string& stamp) { return CheckExportStamp(stamp.c_str(), true); });
  }
  ~StampCheckScope() { SetExportStampCheck(nullptr); }
  StampCheckScope(const StampCheckScope&) = delete;
  StampCheckScope& operator=(const StampCheckScope&) = delete;
};

// The loader asks the main dialog's timer to write the system's files anew.
void RequestRegeneration() {
  AutomationRecord& a = Automation();
  a.step = 0;
  a.flags = a.mode == kAutoProgramCapture ? kAutoFlagRegenerate | kAutoFlagProgramHost : kAutoFlagRegenerate;
  a.mode = kAutoUpdateFiles;
}

// Which program version wrote the files, by the stamps they carried.
int FilesVersionOf(int stampState) {
  switch (stampState) {
    case kStampIsOurs: return kFilesThisVersion;
    case kStampDiffers: return kFilesOtherVersion;
    case kStampsDisagree: return kFilesMixedVersions;
    default: return kFilesVersionNone;
  }
}

bool AskYesNo(const std::string& question) {
  return platform::ShowMessageBox(question, kCaption, platform::kMbYesNo | platform::kMbIconQuestion) ==
         platform::kIdYes;
}

}  // namespace

int SystemCompiler::Reload(const CaptureLink& link) {
  SystemCompiler* current = CurrentSystemCompiler();
  if (!current || (current->loadState == kLoaded && current->reloadFlag == 0)) return 0;
  Reset();
  current = CurrentSystemCompiler();
  return current ? current->LoadSystem(link) : 0;
}

int SystemCompiler::Reload() {
  const SystemCompiler* current = CurrentSystemCompiler();
  CaptureLink link;
  if (current) link.hostVersion = current->compile.hostVersion;
  return Reload(link);
}

// A load starts from nothing: a model that loaded before (tests, a caller
// that did not Reload) is emptied as a fresh one would be, keeping only
// what Reset keeps.
void SystemCompiler::ClearLoadedSystem() {
  for (HostRecord& h : hostRecords) h = HostRecord{};
  hostRecordCount = 0;
  units.clear();
  units.reserve(kMaxUnitRecords);
  templateRecord = UnitRecord{};
  templateLoaded = 0;
  otherUnitCount = 0;
  logMapEntryCount = 0;
  controllerHost = nullptr;
  networks = {};
  functionMap.clear();
  playbackSlots = {};
  playbackClaims = {};
  playbackUsed = 0;
  parsedFileCount = 0;
  placeholderCounters = {};
  lastPlaceholderKind = 0;
  for (auto& names : parameterNames) names = {};
  compile.highestParameterCount = {};
  ResetCompileState();
  tables = TablesData{};
  archive.Clear();
  FreeCapturePackets();
  loadExportStamp.clear();
}

// One file of the load into `record`; its errors go to loadErrors.
bool SystemCompiler::CompileLoadFile(const std::string& fileName, int kind, UnitRecord& record) {
  record.name = fileName.substr(0, fileName.size() - 6);
  HostRecord* hostOfLoad = kind == kHostFile ? static_cast<HostRecord*>(&record) : &host;
  const int rc = ParseConfigFile(fileName, record, hostOfLoad);
  if (rc < 0) {
    loadErrors += ParseErrorText(rc, parseLine, fileName);
    return false;
  }
  AdoptDeclarationStream(record);
  if (BuildUnitImage(record) < 0) {
    record.declarationStream.clear();
    loadErrors += "Error building " + fileName + "\n";
    return false;
  }
  if (kind == kTemplateFile) {
    templateLoaded = 1;
    record.esnText = "non-DCP template";
  } else if (kind == kBaseFile) {
    record.networkId = 1;
  } else if (kind == kUnitFile) {
    ++otherUnitCount;
  }
  AssignUnitKey(record);
  // The template only lends its layout to host connections: its own
  // values and mappings are no part of the system.
  if (kind != kTemplateFile) {
    WriteFileValues(record);
    CompileFileMappings(record, kind == kHostFile);
  }
  if (kind == kUnitFile) FindOrAddUnitListEntry(record);
  return true;
}

// The files of one kind; the number that compiled.
int SystemCompiler::CompileKind(int kind) {
  int compiled = 0;
  std::string name;
  const std::string pattern = platform::JoinPath(loadFolder, std::string(kKindWords[kind]) + ".tavix");
  for (int more = FindFileNext(pattern, &name); more; more = FindFileNext("", &name)) {
    if (name.size() <= 6) continue;
    if (kind == kUnitFile && IsSystemFile(name)) continue;
    UnitRecord* record = nullptr;
    if (kind == kHostFile) {
      if (compiled >= static_cast<int>(kMaxHostRecords)) continue;
      HostRecord& h = hostRecords[static_cast<std::size_t>(compiled)];
      h = HostRecord{};
      record = &h;
    } else if (kind == kTemplateFile) {
      templateRecord = UnitRecord{};
      record = &templateRecord;
    } else {
      if (units.size() >= kMaxUnitRecords) {
        loadErrors += "Error using " + name + ": the system has more than 256 units\n";
        continue;
      }
      record = &units.emplace_back();
    }
    if (CompileLoadFile(name, kind, *record)) {
      ++compiled;
    } else if (kind == kBaseFile || kind == kUnitFile) {
      units.pop_back();
    }
  }
  return compiled;
}

// The four kinds of file in order; false when the host or the base is
// missing and the load cannot go on.
bool SystemCompiler::CompileFiles() {
  for (int kind = kHostFile; kind <= kUnitFile; ++kind) {
    const int compiled = CompileKind(kind);
    const bool missing = compiled == 0 && (kind == kHostFile || kind == kBaseFile);
    if (missing) {
      if (loadErrors.empty()) loadErrors = std::string("Cannot find ") + kKindWords[kind] + ".tavix file!";
      loadErrors += kNotAllFiles;
      return false;
    }
    if (kind == kHostFile) {
      hostRecordCount = compiled;
      if (host.networkId == 0) host.networkId = 2;
      networks[host.networkId].baseEsn = host.esn;
      for (std::size_t r = 0; r < 6; ++r) mapping.ranges[r].base = host.aliases[r];
      mapping.ranges[6].base = 0;
    }
  }
  return true;
}

// Networks, tree, archive, capture and parameter names of a loaded system.
void SystemCompiler::CompleteModel(const CaptureLink& link) {
  bool anyFrequency = false;
  for (std::size_t id = 2; id < networks.size(); ++id) anyFrequency = anyFrequency || networks[id].frequency != 0;
  if (!anyFrequency) {
    networks[2].frequency = kDefaultFrequency;
    for (const UnitRecord& u : units) {
      if (u.networkId != 1) continue;  // the base
      networks[2].baseEsn = u.esn;
      break;
    }
  }
  std::size_t firstWithFrequency = 2;
  while (firstWithFrequency < networks.size() && networks[firstWithFrequency].frequency == 0) ++firstWithFrequency;
  for (UnitRecord& u : units) {
    if (u.networkId != 0) continue;
    u.networkId = static_cast<uint8_t>(firstWithFrequency);
    ++networks[firstWithFrequency].unitCount;
  }

  systemTree = std::make_unique<SystemTree>();
  LoadTreeFromSystem(*systemTree, *this);
  MarkMappedIos(systemTree.get());

  archive.Clear();
  std::string archiveName;
  if (FindFileNext(platform::JoinPath(loadFolder, "*.TVZ"), &archiveName)) {
    std::string bytes;
    if (platform::ReadWholeFile(platform::JoinPath(loadFolder, archiveName), bytes) && !bytes.empty())
      archive.Assign(archiveName, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    FindFileNext("", nullptr);
  }

  if (hostRecordCount > 0) RebuildCapture(link);

  // A position the files named differently has no name.
  for (auto& names : parameterNames) {
    for (std::string& name : names) {
      if (name.empty()) break;
      if (name == " ") name.clear();
    }
  }
}

void SystemCompiler::ReportMissingFolder() {
  fileStateBits = kPromptFilesMissing;
  loadState = kNothingLoaded;
  if (QuietModelLoad()) return;
  AutomationRecord& a = Automation();
  if (a.mode != kAutoNone) {
    a.step = kAutoStepFilesMissing;
    platform::ShowMessageBox(kAutoUpdateFailed, kCaption, platform::kMbOk | platform::kMbIconWarning);
  } else if (AskYesNo(kFilesMissingQuestion)) {
    RequestRegeneration();
  }
}

int SystemCompiler::LoadSystem(const CaptureLink& link) {
  fileStateBits = 0;
  parserFlags = 0;
  unalignedMapFlag = 0;
  loadErrors.clear();
  loadSummary.clear();
  loadQuestion.clear();

  auto end = [this] {
    FindFileNext("", nullptr);
    if (!loadErrors.empty() && !loadFolder.empty()) {
      const std::string report = platform::JoinPath(loadFolder, kReportFileName);
      if (!platform::WriteFileAtomic(report, "\r\n" + loadErrors + "\r\n"))
        devicelink::LogText("Load: the report " + report + " cannot be written\r\n");
    }
    QuietModelLoad() = false;
    return loadState;
  };

  if (SelectSystem(systemName, systemVersion, false) < kVersionFolderFound) {
    ReportMissingFolder();
    return end();
  }

  loadState = kLoadingOrFailed;
  ClearLoadedSystem();
  compile.hostVersion = link.hostVersion;
  {
    StampCheckScope stamps;
    if (CompileFiles()) {
      SortAndCountLinks();
      ParseTablesFile("Tables.tavix");
      std::string routeFile;
      if (FindFileNext(platform::JoinPath(loadFolder, "*_route.rte"), &routeFile)) ReadRouteFile(routeFile);
      loadState = kLoaded;
    }
    loadExportStamp = RememberedExportStamp();
    FilesVersionState() = FilesVersionOf(ExportStampStateNow());
  }
  FindFileNext("", nullptr);

  loadSummary = "Loading system: " + NameAndVersion(systemName, systemVersion) + "\n\n";
  bool questionReady = true;
  if (!loadErrors.empty()) {
    loadErrors = "Errors found !\n\n" + loadErrors;
    loadSummary += loadErrors;
    loadState = kLoadingOrFailed;
    loadQuestion = "System files missing or errors encountered while loading system:\n\n " +
                   NameAndVersion(systemName, systemVersion) + "\n\nRegenerate system files now?";
    devicelink::LogText(loadSummary);
    fileStateBits = kPromptRegenerate;
  } else {
    reloadFlag = 0;
    if (ExportStampStateNow() == kStampIsOurs) {
      questionReady = false;
    } else {
      loadQuestion = kUpgradeQuestion;
      fileStateBits = kPromptUpgrade;
    }
  }

  if (questionReady && !QuietModelLoad()) {
    // Only a system the database holds in this very version can be written
    // out again.
    const uint32_t known = FindHostSystemInDatabase(systemName, systemVersion);
    if ((known & kSameSystemAndVersion) == kSameSystemAndVersion && AskYesNo(loadQuestion)) {
      RequestRegeneration();
      return end();
    }
    if (loadState != kLoaded) return end();
  }

  CompleteModel(link);
  return end();
}

}  // namespace sysdef
