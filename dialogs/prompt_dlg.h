#pragma once
// The general question box of the configuration tool: one prompt line and
// either a drop-down list of choices or a one-line text entry, with an
// optional "Sort By" switch between two orders of the same choices. A prompt
// that contains "enter" (in any case) asks for text; any other offers the
// choices.
#include <string>
#include <vector>

#include "ui/dialog.h"

namespace dialogs {

enum PromptIds : int {
  kPromptDlgId = 131,
  kPromptText = 1007,
  kPromptChoices = 1006,
  kPromptEntry = 1008,
  kPromptCancel = 1121,
  kPromptSortGroup = 1588,
  kPromptSortEsn = 1589,
  kPromptSortName = 1590,
};

// The characters no name of a system, unit, script or file may hold.
constexpr const char* kNameForbiddenChars = "<>:\"/\\|?*";
bool HasForbiddenNameChar(const std::string& text);

// The text entry's reaction to a typed text (the default is shown as the
// caller gave it; the caller checks the answer): the text it keeps and the
// character it names in its message ('\0' when the text is fine). A text
// holding a forbidden character loses its last character, and every
// occurrence of it at the end, each time.
struct EntryCheck {
  std::string kept;
  char named = '\0';
};
EntryCheck CheckEntryText(const std::string& text);

class PromptDlg : public ui::Dialog {
public:
  explicit PromptDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();
  // A prompt containing "ENTER" in any case asks for text.
  static bool IsTextEntry(const std::string& prompt);

  // Set before DoModal.
  std::string caption;
  std::string prompt;
  std::string defaultText;
  std::vector<std::string> choices;        // list A (ESN order when sorting is offered)
  std::vector<std::string> choicesByName;  // list B: the same in unit-name order
  bool noCancel = false;                   // choices only: Cancel disabled
  bool sortOptions = false;                // shows "Sort By"

  // After OK: the list position selected (-1 when none, and for a text
  // entry), its text, and the entry's text. After Cancel: -1 and empty texts.
  int resultIndex = -1;
  std::string choiceText;
  std::string entryText;

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  void FillChoices(const std::vector<std::string>& list, bool selectFirst);
  void OnEntryChanged();

  bool showingDefault_ = false;  // the caller's default is shown as it is, not checked as typed text
};

}  // namespace dialogs
