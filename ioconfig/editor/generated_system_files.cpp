// A system's configuration files as the generator (ioconfig/generator)
// writes them, for the Manifest command of the System tab; the export of a
// saved system and the manifest are still to come.
#include "ioconfig/editor/editor_seams.h"
#include "ioconfig/editor/io_config_dlg.h"
#include "ioconfig/generator/system_files.h"

namespace ioconfig {
namespace {

class GeneratedSystemFiles final : public SystemFiles {
public:
  explicit GeneratedSystemFiles(IoConfigDlg& dialog) : dialog_(dialog) {}
  // Least form: replaced by the export of a system (its files, route file,
  // mapping lists and archive); nothing is written.
  CString ExportSystemFiles(const CString& /*systemName*/) override { return CString(); }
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
