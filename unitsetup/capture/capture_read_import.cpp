/*
 * Fixed texts for importing a capture from the Host: the menu of import choices with their flag
 * values, and the message for each failed fetch result.
 */
#include "unitsetup/capture/capture_read_import.h"

namespace capture {

std::vector<HostImportChoice> HostImportChoices(int selectionState) {
  std::vector<HostImportChoice> choices = {
      {"Import Host system into Database under a modified name", kHostImportFlags},
      {"Replace version in the Database with version from Host", kHostImportFlags | 0x10},
      {"Load data from Host so can Monitor without Limited mode", kHostImportFlags | 0x13},
  };
  // A selectionState of 5 or more drops the last, Monitor choice: 4 gives three choices, 5 gives
  // two.
  if (selectionState >= 5) choices.pop_back();
  return choices;
}

std::string HostFetchFailureText(int result) {
  switch (result) {
    case 0: return "No system captured in Host";
    case -1: return "System captured in Host is empty";
    case -2: return "Couldn't open TVZ file";
    case -3: return "Error extracting capture from Host";
    case -4: return "Error loading capture from Host";
    // Any result other than 0 through -4, positive ones included, gets this general text.
    default: return "Couldn't fetch capture from Host";
  }
}

}  // namespace capture
