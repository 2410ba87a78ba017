// A system's configuration files as the generator (ioconfig/generator)
// writes them for the System tab, the manifest for the Mapping Edit tab's
// command, and the export of a saved system (ioconfig/transfer) for the save.
#include "ioconfig/editor/window/editor_seams.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/transfer/system_export_setup.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/generator/system_files.h"
#include "ioconfig/transfer/export/manifest.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

class GeneratedSystemFiles final : public SystemFiles {
public:
  explicit GeneratedSystemFiles(IoConfigDlg& dialog) : dialog_(dialog) {}
  // On a job's worker the progress, status, boxes and cancel are the job's.
  CString ExportSystemFiles(const CString& systemName) override {
    JobWorker jobWorker(dialog_.Jobs());
    return ioconfig::ExportSystemFiles(MakeExportSetup(dialog_, dialog_.Jobs().Running() ? &jobWorker : nullptr),
                                       systemName);
  }
  // On the user-interface thread: the generator's boxes go through the
  // program's hook, without progress or cancel.
  CString GenerateSystemFiles(const CString& systemName) override {
    configdb::DbConnectionSet& db = dialog_.Connections();
    GeneratorSetup setup;
    setup.db = {db.Catalogue(), db.CurrentUser(), db.CurrentScratch()};
    setup.systemsFolder = SystemsFolder();
    return ioconfig::GenerateSystemFiles(setup, systemName);
  }
  // The manifest of the system the selector shows, into the program folder.
  void WriteManifest(const CString& busType, int limit) override {
    ui::ComboCtrl systems = dialog_.Combo(kSystemsCombo);
    const int selected = systems.GetCurSel();
    if (selected <= 0) {
      ui::MessageBox("You must specify a System", "Which System?", platform::kMbOk, &dialog_);
      return;
    }
    configdb::DbConnectionSet& db = dialog_.Connections();
    ManifestRequest request;
    request.db = {db.Catalogue(), db.CurrentUser(), db.CurrentScratch()};
    request.folder = platform::ProgramFolder();
    request.systemName = CString(systems.GetItemText(selected));
    request.busType = busType;
    request.count = limit;
    const std::tm now = platform::LocalTimeNow();
    request.date = CString::Printf("%04d%02d%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday).str();
    CString problem;
    if (ioconfig::WriteManifest(request, &problem).empty()) {
      ui::MessageBox(problem.str(), "Manifest", platform::kMbOk | platform::kMbIconWarning, &dialog_);
    }
  }

private:
  IoConfigDlg& dialog_;
};

}  // namespace

std::unique_ptr<SystemFiles> MakeSystemFiles(IoConfigDlg& dialog) {
  return std::make_unique<GeneratedSystemFiles>(dialog);
}

}  // namespace ioconfig
