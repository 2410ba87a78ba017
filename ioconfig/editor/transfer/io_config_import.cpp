// The import entry: the file and its kind, the unpacking of an archive, the
// picker of the system to import, the temporary copy of the outside file,
// job 103 and what the window does once it has ended. Transcripts go to the
// transcript importer.
#include <ctime>

#include "dialogs/action_choice_dlg.h"
#include "ioconfig/addressing/buses/byte_show.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/transfer/import/import_rules.h"
#include "ioconfig/transfer/archive/tvz_archive.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/state/automation.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

std::string FilterText() {
  std::string filter;
  for (const auto& [description, pattern] : ImportFilters()) {
    if (!filter.empty()) filter += "|";
    filter += std::string(description) + " (" + pattern + ")|" + pattern;
  }
  return filter;
}

// Where the picker dialog and the copy find the file.
struct ImportFile {
  std::string path;
  std::string folder;
  std::string name;
};

ImportFile SplitPath(const std::string& path) {
  CString slashed(path);
  slashed.Replace('\\', '/');
  const std::string text = slashed.str();
  const std::size_t slash = text.rfind('/');
  if (slash == std::string::npos) return {text, std::string(), text};
  return {text, text.substr(0, slash), text.substr(slash + 1)};
}

}  // namespace

int IoConfigDlg::ImportSystemFile(const CString& path, const CString& text) {
  sysdef::AutomationRecord& automation = sysdef::Automation();
  const bool hostArchive = automation.mode == sysdef::kAutoImportHostArchive;
  ImportFile file = SplitPath(path.str());
  // The import works on the connections the builder reads: it finishes first.
  builder_.Join();
  saveState_.modifyStamp = LastExportStampOf(db_.CurrentUser(), platform::GetClock().Now());

  const std::string base = programFolder.IsEmpty() ? db_.programFolder.str() : programFolder.str();
  ImportKind kind = ImportKind::kOther;
  if (file.name.empty()) {
    ui::FileRequest request;
    request.caption = "Import System";
    request.initialPath = ImportFolder(base);
    request.filter = FilterText();
    request.defaultExtension = "TVX";
    int chosen = 0;
    request.chosenFilter = &chosen;
    std::string chosenPath;
    if (!ui::ChooseFile(request, &chosenPath)) return 0;
    file = SplitPath(chosenPath);
    kind = ImportKindOf(CString(file.name), chosen, false);
  } else {
    kind = ImportKindOf(CString(file.name), 0, hostArchive);
  }

  if (kind != ImportKind::kDatabase && kind != ImportKind::kArchive) {
    TranscriptFileRequest transcript;
    transcript.path = CString(file.path);
    transcript.text = automation.mode == sysdef::kAutoAddRadioUnit ? requestedName : text;
    transcript.kind = static_cast<int>(kind);
    transcript.automationMode = automation.mode;
    transcript.automationFlags = automation.flags;
    return transcripts_->Import(transcript);
  }

  ImportJobRequest request;
  request.automationMode = automation.mode;
  request.automationFlags = automation.flags;
  request.hostArchive = hostArchive;
  std::string source = file.path;
  if (kind == ImportKind::kArchive) {
    TvzRecoverRequest recover;
    recover.archivePath = file.path;
    recover.programFolder = base;
    recover.systemName = platform::BaseName(file.path);
    recover.anySystem = true;
    TvzRecovered recovered;
    // RecoverTvz has said why; an archive that cannot be unpacked imports nothing.
    if (RecoverTvz(recover, &recovered) == 0) return -1;
    source = recovered.databasePath;
    request.archiveStamp = recovered.modifyStamp;
  }

  if (!hostArchive) {
    const ImportFile picked = SplitPath(source);
    IoConfigDlg picker(nullptr, IoConfigUse::kPicker);
    picker.programFolder = CString(base);
    picker.pickerFolder = CString(picked.folder);
    picker.pickerFileName = CString(picked.name);
    picker.DoModal();
    request.systemName = picker.requestedName;
    if (request.systemName.IsEmpty()) return 0;
  }

  // A file this program cannot read safely (not SQLite, damaged, written by
  // a newer version) is refused before anything is copied. The picker has
  // refused it already; an archive fetched from the host meets it here.
  CString refusal;
  const configdb::UserDbCheck check =
      configdb::CheckUserDatabaseFile(CString(source), db_.GetDbVersion(db_.Catalogue()), refusal);
  if (check != configdb::UserDbCheck::kUsable) {
    ui::MessageBox(refusal.IsEmpty() ? std::string("The file cannot be imported.") : refusal.str(), "Database Error",
                   platform::kMbOk | platform::kMbIconError, this);
    return -1;
  }

  // The import reads a copy of its own, never the outside file itself.
  request.copyPath = platform::JoinPath(db_.userFolder.str(), "Temp" + platform::BaseName(source));
  std::string error;
  // An unpacked archive stays among the recovered databases, as a restore leaves it.
  if (!CopyForImport(source, request.copyPath, &error)) {
    ui::MessageBox(error, "", platform::kMbOk | platform::kMbIconQuestion, this);
    return -1;
  }

  ImportJobContext context;
  context.runner = &jobs_;
  context.user = db_.CurrentUser();
  context.catalogue = db_.Catalogue();
  context.saveButtonId = kSaveButton;
  context.askClash = [this] {
    int value = -1;
    Send([this, &value] {
      dialogs::ActionChoiceDlg choice(this);
      choice.caption = "Import System  -  Options";
      choice.situationTitle = "SITUATION";
      choice.situationText = "Database already contains a system of the same name.";
      choice.AddChoice("Import system into Database under a modified name", 0);
      choice.AddChoice("Replace version in the Database with the imported system", 1);
      choice.AddChoice("Cancel importing the system", 2);
      choice.defaultValue = 0;
      value = choice.DoModal() == ui::IDOK ? choice.resultValue : -1;
    });
    if (value == 0) return ImportClashChoice::kModifiedName;
    if (value == 1) return ImportClashChoice::kReplace;
    return ImportClashChoice::kCancel;
  };
  // The answer lasts: later imports of the same sequence that ask nothing
  // replace a same-name system too.
  context.rememberReplace = [this](bool replace) {
    Send([replace] {
      unsigned& flags = sysdef::Automation().flags;
      flags = replace ? (flags | kImportFlagReplace) : (flags & ~kImportFlagReplace);
    });
  };
  context.deleteSystem = [this](const CString& name) {
    int errors = 1;
    Send([this, &errors, &name] { errors = DeleteSystems(name, true); });
    return errors;
  };
  context.addByteShow = [this](int systemId) {
    showByteRanges_ = AddByteShowRow(ioconfig::Connections{db_.Catalogue(), db_.CurrentUser(), db_.CurrentScratch()}, systemId);
  };
  context.save = [this](int systemId, const CString& name) { return SaveSystem(systemId, name); };
  context.restoreAutoRenamedSystems = [this] { RestoreAutoRenamedSystems(true); };

  importOutcome_ = ImportJobOutcome();
  jobs_.Run(SpecOfJob(kJobImport), [this, context, request] { RunImportWorker(context, request, importOutcome_); });
  platform::DeleteFileQuiet(request.copyPath);

  if (importOutcome_.selectImported && importOutcome_.result == kImportDone) {
    requestedName = importOutcome_.name;
    requestedVersion = request.archiveStamp;
  }
  if (importOutcome_.replacedOlder && importOutcome_.systemId == 0) DiscardWorkingCopy();
  if (!hostArchive) {
    Item(kSaveButton).Enable(false);
    SetItemText(kSaveButton, "Save");
    OnCancel();
  }
  if (importOutcome_.result.IsEmpty() || importOutcome_.result == kImportDone) return 0;
  return -1;
}

}  // namespace ioconfig
