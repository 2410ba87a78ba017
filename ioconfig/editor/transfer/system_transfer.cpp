// The import and export of systems as the window offers them: the archive
// made before a system is activated and the Elgal texts are the transfer
// library's; the import entry is the window's (io_config_import.cpp).
#include "ioconfig/editor/window/editor_seams.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/transfer/system_export_setup.h"
#include "ioconfig/jobs/working_copy_save.h"
#include "ioconfig/transfer/export/elgal_texts.h"
#include "platform/files.h"

namespace ioconfig {
namespace {

class WindowSystemTransfer final : public SystemImport {
public:
  explicit WindowSystemTransfer(IoConfigDlg& dialog) : dialog_(dialog) {}

  int ImportSystem(const CString& path, const CString& text) override { return dialog_.ImportSystemFile(path, text); }

  CString EnsureTvzBackup(const CString& baseFolder, const CString& systemName, const CString& stamp) override {
    ExportSetup setup = MakeExportSetup(dialog_, nullptr);
    if (!baseFolder.IsEmpty()) setup.systemsFolder = platform::JoinInside(baseFolder.str(), "Tavix_Systems");
    if (setup.systemsFolder.empty()) return CString();
    return ioconfig::EnsureTvzBackup(
        setup, [this](int systemId) { return dialog_.SaveSystem(systemId, CString()).exportResult; }, systemName, stamp);
  }

  void ExportElgalConfigText(const CString& systemName) override {
    configdb::DbConnectionSet& db = dialog_.Connections();
    WriteElgalTexts({db.Catalogue(), db.CurrentUser(), db.CurrentScratch()}, db.userFolder.str(), systemName);
  }

private:
  IoConfigDlg& dialog_;
};

}  // namespace

std::unique_ptr<SystemImport> MakeSystemImport(IoConfigDlg& dialog) {
  return std::make_unique<WindowSystemTransfer>(dialog);
}

}  // namespace ioconfig
