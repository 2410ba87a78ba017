/*
 * Result box for a finished merge or transcript import. The caller sets kind, systemName and
 * reportPath before running it. OnInitDialog builds the caption and centred message from kind.
 * View Report opens the report file and then closes with IDOK, the same result as the OK button.
 */
#include "dialogs/import_result_dlg.h"

#include "ui/interaction.h"

namespace dialogs {

using ui::ControlKind;
using ui::Ctl;

std::string ImportResultCaption(unsigned kind) {
  // Kind 10 is a merge; any other value is taken as the transcript version, so kind 2 gives
  // "Import v2 System".
  if (kind == kResultKindMerge) return "Merge Systems";
  return "Import v" + std::to_string(kind) + " System";
}

std::string ImportResultMessage(unsigned kind, const std::string& systemName) {
  if (kind == kResultKindMerge) return "Successfully merged two systems";
  return "Corvane has successfully imported v" + std::to_string(kind) + " system:\n" + systemName;
}

ui::DialogTemplate ImportResultDlg::MakeTemplate() {
  return ui::DialogTemplate{kImportResultDlgId,
                            "Import v1 System",
                            8,
                            220,
                            96,
                            {Ctl(-1, ControlKind::GroupBox, "", 7, 7, 206, 56),
                             Ctl(kImportResultMessage, ControlKind::Static, "", 14, 18, 192, 40, ui::kCenter),
                             Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 40, 72, 60, 16),
                             Ctl(kImportResultViewReport, ControlKind::PushButton, "View Report", 120, 72, 60, 16)}};
}

ImportResultDlg::ImportResultDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CImportResultDlg") {
  On(ui::BN_CLICKED, kImportResultViewReport, [this] { OnViewReport(); });
}

bool ImportResultDlg::OnInitDialog() {
  SetCaption(ImportResultCaption(kind));
  SetItemText(kImportResultMessage, ImportResultMessage(kind, systemName));
  return true;
}

void ImportResultDlg::OnViewReport() {
  // OpenFile's result is not checked; the dialog closes with IDOK either way.
  ui::OpenFile(reportPath);
  EndDialog(ui::IDOK);
}

}  // namespace dialogs
