#include "app/host_archives.h"

#include "app/database_checks.h"
#include "app/shell_state.h"
#include "devicelink/debug_log.h"
#include "devicelink/problem_table.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/automation.h"
#include "sysdef/system_compiler.h"
#include "ui/interaction.h"

namespace app {

namespace {

class LoaderPendingArchives final : public HostArchiveService {
public:
  int ListHostArchives(sysdef::SystemCompiler& model) override {
    model.hostArchiveIndex = -1;
    devicelink::LogText("((HostArchives: no archive list in this build))\r\n");
    return -1;
  }
  int CheckHostArchive(sysdef::SystemCompiler& model) override { return CompareChosenArchive(model); }
  int FetchHostArchive(sysdef::SystemCompiler&, const std::string&) override {
    devicelink::LogText("((HostArchives: no archive fetch in this build))\r\n");
    return -5;
  }
};

HostArchiveService* g_service = nullptr;

}  // namespace

HostArchiveService& HostArchives() {
  static LoaderPendingArchives fallback;
  return g_service ? *g_service : fallback;
}

void SetHostArchiveService(HostArchiveService* service) { g_service = service; }

int CompareChosenArchive(sysdef::SystemCompiler& model) {
  const int index = model.hostArchiveIndex;
  if (index < 0 || index >= static_cast<int>(model.hostArchives.size())) return model.hostArchiveComparison = 0;
  const sysdef::HostArchiveEntry& entry = model.hostArchives[static_cast<std::size_t>(index)];
  const DatabaseLookup found = FindHostSystemInDatabase(entry.systemName, entry.versionStamp, entry.buildStamp, "");
  return model.hostArchiveComparison = found.failed ? -1 : found.word;
}

std::string ImportArchiveFile() { return platform::JoinPath(ProgramFolderOfRun(), "CVimporthoststvz.TVZ"); }

std::string FetchFailureText(int result) {
  switch (result) {
    case 0: return "No system captured in Host";
    case -1: return "System captured in Host appears empty";
    case -2: return "Couldn't open TVZ file";
    case -3: return "Error extracting capture from Host";
    case -4: return "Error loading capture from Host";
    default: return "Couldn't fetch capture from Host";
  }
}

int QueueArchiveImport(sysdef::SystemCompiler& model, const std::string& file, unsigned flags) {
  sysdef::AutomationRecord& a = sysdef::Automation();
  a.mode = sysdef::kAutoImportHostArchive;
  a.step = 0;
  a.text = file;
  a.flags = flags;
  const int index = model.hostArchiveIndex;
  a.unitData = index >= 0 && index < static_cast<int>(model.hostArchives.size())
                   ? &model.hostArchives[static_cast<std::size_t>(index)]
                   : nullptr;
  sysdef::ReloadMask() = sysdef::kReloadHost;
  sysdef::EditSource() = sysdef::kEditHost;
  return 1;
}

bool FetchAndQueueHostArchive(ui::Dialog* parent, sysdef::SystemCompiler& model, unsigned flags) {
  const std::string file = ImportArchiveFile();
  const int fetched = HostArchives().FetchHostArchive(model, file);
  if (fetched != 1) {
    ui::MessageBox(FetchFailureText(fetched), "Error importing system from Host",
                   platform::kMbOk | platform::kMbIconInformation, parent);
    return false;
  }
  QueueArchiveImport(model, file, flags);
  devicelink::ProblemSet(0, 4, 0);
  return true;
}

}  // namespace app
