// The transcript import as the window runs it: job 103 whose worker is the
// window-free import, the window answering what the import asks of its
// owner. The worker waits on every window call (picker, boxes, buttons,
// the result dialog), which the window's thread makes.
#include <string>

#include "configdb/lookups/record_lookups.h"
#include "dialogs/import_result_dlg.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/jobs/job_codes.h"
#include "ioconfig/transfer/transcript/transcript_import.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "sysdef/state/automation.h"

namespace ioconfig {

class TranscriptImportWindow final : public TranscriptImporter, private TranscriptImportOwner {
public:
  explicit TranscriptImportWindow(IoConfigDlg& dialog) : d_(dialog) {}

  int Import(const TranscriptFileRequest& file) override {
    TranscriptImportRequest request;
    request.path = file.path.str();
    request.name = file.text.str();
    request.operationState = file.automationMode;
    // The save on the worker reads the sequence's mode as it was when the job began.
    d_.saveAutomationMode_ = sysdef::Automation().mode;
    imported_ = false;
    d_.jobs_.Run(SpecOfJob(kJobImport), [this, request] {
      imported_ = ImportTranscript(*this, request) == TranscriptImportEnd::kImported;
      // Kind 1 tells both end handlers that a transcript was imported.
      d_.jobs_.SendEnd(imported_ ? kWmJobImported : kWmJobCanceled, 1);
    });
    return imported_ ? 0 : -1;
  }

private:
  Connections Databases() override {
    return Connections{d_.db_.Catalogue(), d_.db_.CurrentUser(), d_.db_.CurrentScratch()};
  }
  std::string UserDbFolder() override { return d_.db_.userFolder.str(); }
  void SetJobStatus(const std::string& text) override { d_.jobs_.SetJobStatus(text); }
  void StepProgress() override { d_.jobs_.StepProgress(); }
  void JobMessageBox(const std::string& text, const std::string& caption, bool question) override {
    d_.JobMessageBox(text, caption, platform::kMbOk | (question ? platform::kMbIconQuestion : platform::kMbIconWarning));
  }

  std::string ConfirmSystem(const std::string& path) override {
    std::string chosen;
    d_.Send([this, &path, &chosen] {
      if (!d_.HasWindow()) return;
      IoConfigDlg picker(nullptr, IoConfigUse::kPicker);
      picker.programFolder = d_.programFolder.IsEmpty() ? d_.db_.programFolder : d_.programFolder;
      picker.pickerFolder = CString(platform::DirName(path));
      picker.pickerFileName = CString(platform::BaseName(path));
      picker.DoModal();
      chosen = picker.requestedName.str();
    });
    return chosen;
  }

  // The editor's own check, on its thread: it reaches the route planner,
  // which belongs to the window.
  int CheckAddUnit(int systemId, const std::string& esn, const std::string& model,
                   const std::string& description) override {
    int result = 1;
    d_.Send([&] { result = d_.CheckAddUnit(systemId, CString(model), CString(esn), CString(description)); });
    return result;
  }

  void SetCurrentSystem(int systemId) override {
    d_.Send([this, systemId] { d_.currentSystem_ = configdb::GetSystemName(d_.db_.CurrentUser(), systemId); });
  }

  // Without flag 1 the save exports what it changed, as every save does:
  // the system that received units gets the files the program loads it
  // from, and a route extraction's export writes the layout and drops the
  // temporary system.
  std::string SaveSystem(int systemId, const std::string& name, int flag) override {
    CString exportName;
    if (flag == 1) exportName = name.empty() ? configdb::GetSystemName(d_.db_.CurrentUser(), systemId) : CString(name);
    const SaveOutcome saved = d_.SaveSystem(systemId, exportName);
    if (saved.result == SaveResult::kCanceled) return kThreadCanceled;
    return saved.exportResult.str();
  }

  void SetSaveButton(bool changed) override {
    d_.Send([this, changed] {
      if (!d_.HasWindow()) return;
      d_.SetItemText(kSaveButton, "Save");
      if (!changed) return;
      d_.Item(kSaveButton).Enable(true);
      d_.Item(kEditButton).Enable(false);
    });
  }

  void ShowImportResult(const std::string& systemName, const std::string& reportPath, int version) override {
    d_.Send([&] {
      if (!d_.HasWindow()) return;
      dialogs::ImportResultDlg result(&d_);
      result.kind = static_cast<unsigned>(version);
      result.systemName = systemName;
      result.reportPath = reportPath;
      result.DoModal();
    });
  }

  // The mapping pages follow the imported system, and the list selects it
  // when the end handler rebuilds it.
  void SetCurrentMappingSystem(const std::string& systemName) override {
    d_.Send([this, &systemName] {
      d_.SetCurrentMappingSystem(CString(systemName));
      d_.listSystem_ = CString(systemName);
    });
  }

  IoConfigDlg& d_;
  bool imported_ = false;
};

std::unique_ptr<TranscriptImporter> MakeTranscriptImporter(IoConfigDlg& dialog) {
  return std::make_unique<TranscriptImportWindow>(dialog);
}

}  // namespace ioconfig
