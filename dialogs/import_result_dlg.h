#pragma once
// The result dialog shown when a merge or a host-transcript import has
// finished: what was done, and "View Report", which shows the report file
// in the viewer and closes the dialog.
#include <string>

#include "ui/dialog.h"

namespace dialogs {

enum ImportResultIds : int {
  kImportResultDlgId = 169,
  kImportResultViewReport = 1522,
  kImportResultMessage = 1507,
};

constexpr unsigned kResultKindMerge = 10;

// The caption and message of a kind: 10 a merge, any other the version of
// the imported transcript (with the imported system's name).
std::string ImportResultCaption(unsigned kind);
std::string ImportResultMessage(unsigned kind, const std::string& systemName);

class ImportResultDlg : public ui::Dialog {
public:
  explicit ImportResultDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  // Set before DoModal.
  std::string reportPath;
  std::string systemName;  // imports only
  unsigned kind = 1;

protected:
  bool OnInitDialog() override;

private:
  void OnViewReport();
};

}  // namespace dialogs
