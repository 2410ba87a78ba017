/*
 * Shows what a selected file and the captured system do not share, and asks whether to use the
 * file. The caller sets the warning, four ", "-separated texts and whether to offer the
 * load-complete button. OnInitDialog then adds line breaks the edit field can show and fills the
 * four sorted list boxes from the texts. The load-complete button ends the dialog with
 * kCompatLoadCompleteResult instead of an Ok or Cancel result.
 */
#include "dialogs/compatability_dlg.h"

namespace dialogs {

using ui::ControlKind;
using ui::Ctl;

// Only text followed by ", " is an entry: "a, b, c" gives {"a", "b"}, and a text without ", "
// gives none.
std::vector<std::string> SplitAlertEntries(const std::string& text) {
  std::vector<std::string> entries;
  std::size_t from = 0;
  for (std::size_t at = text.find(", "); at != std::string::npos; at = text.find(", ", from)) {
    entries.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  return entries;
}

ui::DialogTemplate CCompatabilityDlg::MakeTemplate() {
  ui::DialogTemplate t{kCompatDlgId, "Compatability Alert", 8, 530, 366, {}};
  t.controls = {
      Ctl(kCompatWarning, ControlKind::Edit, "Warning!!", 7, 7, 516, 132, ui::kMultiLine | ui::kReadOnly | ui::kVScroll),
      Ctl(4242, ControlKind::GroupBox, "Extra items in Selected File  (These will be removed): ", 7, 144, 256, 92),
      Ctl(kCompatFileOnly, ControlKind::ListBox, "", 13, 156, 244, 74, ui::kSorted | ui::kNoSelection),
      Ctl(4244, ControlKind::GroupBox, "Extra items in Captured System  (These will be kept unmodified): ", 267, 144, 256, 92),
      Ctl(kCompatCapturedOnly, ControlKind::ListBox, "", 273, 156, 244, 74, ui::kSorted | ui::kNoSelection),
      Ctl(4246, ControlKind::GroupBox, "Extra IOs in Selected File  (These will be added): ", 7, 240, 256, 92),
      Ctl(kCompatFileMapped, ControlKind::ListBox, "", 13, 252, 244, 74, ui::kSorted | ui::kNoSelection),
      Ctl(4240, ControlKind::GroupBox, "Extra IOs in Captured System  (These will become Free): ", 267, 240, 256, 92),
      Ctl(kCompatCapturedMapped, ControlKind::ListBox, "", 273, 252, 244, 74, ui::kSorted | ui::kNoSelection),
      Ctl(-1, ControlKind::Static, "Are you sure you want to use this Selected File?", 7, 338, 200, 10),
      Ctl(kCompatLoadComplete, ControlKind::PushButton, "&Load Complete Tavix System", 7, 348, 130, 14, ui::kHidden),
      Ctl(ui::IDOK, ControlKind::DefPushButton, "&Yes", 417, 346, 50, 14),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "&No", 473, 346, 50, 14),
  };
  return t;
}

CCompatabilityDlg::CCompatabilityDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CCompatabilityDlg") {
  BindText(kCompatWarning, &warning);
  On(ui::BN_CLICKED, kCompatLoadComplete, [this] { EndDialog(kCompatLoadCompleteResult); });
}

bool CCompatabilityDlg::OnInitDialog() {
  // The box's texts use "\n"; the field shows them as lines.
  std::string shown;
  // Puts "\r" before each "\n" not already preceded by one, so "a\nb" becomes "a\r\nb" while an
  // existing "\r\n" stays a single pair.
  for (char c : warning) {
    if (c == '\n' && (shown.empty() || shown.back() != '\r')) shown += '\r';
    shown += c;
  }
  warning = shown;
  const std::pair<int, const std::string*> lists[] = {
      {kCompatFileOnly, &fileOnly}, {kCompatCapturedOnly, &capturedOnly},
      {kCompatFileMapped, &fileMapped}, {kCompatCapturedMapped, &capturedMapped}};
  // Each text is split into entries, and each entry is added to its list box.
  for (const auto& [id, text] : lists)
    for (const std::string& entry : SplitAlertEntries(*text)) ListBox(id).AddString(entry);
  Item(kCompatLoadComplete).Show(offerLoadComplete);
  return true;
}

}  // namespace dialogs
