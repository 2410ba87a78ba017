// A system's configuration files as the generator (ioconfig/generator)
// writes them, for the Manifest command of the System tab, and the export of
// a saved system (ioconfig/transfer) for the save.
#include "ioconfig/editor/editor_seams.h"
#include "ioconfig/editor/io_config_dlg.h"
#include "ioconfig/editor/system_export_setup.h"
#include "ioconfig/generator/system_files.h"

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
  // Least form: replaced by the manifest writer; nothing is written.
  void WriteManifest(const CString& /*busType*/, int /*limit*/) override {}

private:
  IoConfigDlg& dialog_;
};

}  // namespace

std::unique_ptr<SystemFiles> MakeSystemFiles(IoConfigDlg& dialog) {
  return std::make_unique<GeneratedSystemFiles>(dialog);
}

}  // namespace ioconfig
