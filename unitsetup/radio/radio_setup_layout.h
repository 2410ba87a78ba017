#pragma once
// What the radio setup dialog shows of a unit: the names of its check-box
// positions, the positions hidden or fixed, which groups of settings apply
// in each setup mode, and its captions. Window-free, so the rules are
// tested without the dialog.
#include <cstdint>
#include <string>
#include <vector>

#include "unitsetup/radio/compliance.h"
#include "unitsetup/radio/radio_settings.h"

namespace radio {

// 0 sets up the connected radio; 1 and 2 edit a unit's battery thresholds
// or its open-circuit test outputs for another dialog, without traffic.
enum SetupMode : int { kSetupRadio = 0, kSetupBattery = 1, kSetupOpenCircuit = 2 };

constexpr int kDoutPositions = 9;
constexpr int kDinPositions = 10;

// Names separated by NUL characters and ended by an empty name.
std::vector<std::string> SplitNameList(const std::string& nulSeparated);
std::vector<std::string> DefaultDoutNames(const RadioKind& kind);
std::vector<std::string> DefaultDinNames(const RadioKind& kind);

struct IoMasks {
  uint32_t hiddenDout = 0, hiddenDin = 0;
  uint32_t disabledDout = 0, disabledDin = 0;
};
// The positions a unit does not have, added to what the opener hid (mode 0).
IoMasks WithUnitHidden(IoMasks masks, const RadioKind& kind);

struct CheckBoxSlot {
  int position = 0;  // bit of the mask
  std::string name;
  bool disabled = false;
};
// The boxes a column shows, in order: a position is shown while names last
// and its hidden bit is clear.
std::vector<CheckBoxSlot> ColumnBoxes(const std::vector<std::string>& names, uint32_t hidden, uint32_t disabled,
                                      int positions);
// Positions of a column the user can change.
uint32_t ChangeableMask(const std::vector<CheckBoxSlot>& boxes);
// The mask to program: the boxes where the user can change them, and what
// the radio reported elsewhere, so positions nobody sees are never changed.
inline uint32_t MaskFromBoxes(uint32_t reported, uint32_t boxes, uint32_t changeable) {
  return (reported & ~changeable) | (boxes & changeable);
}

struct GroupsShown {
  bool frequency = false;  // with network and power
  bool thresholds = false;
  bool fire = false;
  bool commCheck = false;
  bool dinReporting = false;
  bool openCircuit = false;
  bool reportAsap = false;
  bool factoryTests = false;
};
GroupsShown GroupsOf(int mode, const RadioKind& kind, bool factoryMode, bool anyDout, bool anyDin);

// "Setup Tavix Remote", " (Factory)" added in factory mode; "Setup Battery",
// "Setup O/C" or "Unknown Setup mode" in the other modes.
std::string SetupCaption(int mode, int appearance, int productIndex, bool factoryMode);
// "Setup Tavix Remote - AUS CE compliance" (" of" after a scheme 0 name).
std::string ComplianceCaption(int appearance, int productIndex, const ComplianceSlot& slot);

// The factory panel's view of what the radio says between tests: the last
// ten characters, and whether a test ended ("Welcome" after a restart,
// "Down" when the radio went down).
class FactoryWatch {
public:
  // True when the text ended the tests; the recent text is then emptied.
  bool Take(const std::string& text);
  const std::string& Recent() const { return recent_; }

private:
  std::string recent_;
};

}  // namespace radio
