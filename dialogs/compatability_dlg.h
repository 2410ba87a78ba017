#pragma once
// "Compatability Alert" (dialog 468): what a map file and the captured system
// do not share, in four lists, with the warning text, asking whether to use
// the file. "&Load Complete Tavix System" is offered in advanced mode only.
#include <string>
#include <vector>

#include "ui/dialog.h"

namespace dialogs {

enum CompatabilityIds : int {
  kCompatDlgId = 468,
  kCompatWarning = 4248,
  kCompatFileOnly = 3200,        // group 4242
  kCompatCapturedOnly = 3208,    // group 4244
  kCompatFileMapped = 3223,      // group 4246
  kCompatCapturedMapped = 4249,  // group 4240
  kCompatLoadComplete = 3004,
};
constexpr int kCompatLoadCompleteResult = 99;

// The entries of a text of the alert: each ends in ", "; what follows the
// last one is not an entry.
std::vector<std::string> SplitAlertEntries(const std::string& text);

class CCompatabilityDlg : public ui::Dialog {
public:
  explicit CCompatabilityDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  std::string capturedOnly;    // networks, units, cards only the captured system holds
  std::string capturedMapped;  // I/Os the captured system maps and the file frees
  std::string fileOnly;        // networks, units, cards only the file holds
  std::string fileMapped;      // I/Os the file maps and the captured system leaves free
  std::string warning;
  // "&Load Complete Tavix System" is offered (the profile's advanced mode).
  bool offerLoadComplete = false;

protected:
  bool OnInitDialog() override;
};

}  // namespace dialogs
