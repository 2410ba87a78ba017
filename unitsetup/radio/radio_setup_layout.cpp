/*
 * Turns a radio's kind and the opener's masks into what the setup dialog shows: the check-box
 * names of each column, which positions are hidden or fixed, which setting groups appear in each
 * mode, and the captions. ColumnBoxes pairs names with the positions left visible, and
 * ChangeableMask then gathers the positions the user may toggle. GroupsOf relies on FeaturesOf in
 * mode 0. FactoryWatch keeps a short tail of the radio's text across calls to Take.
 */
#include "unitsetup/radio/radio_setup_layout.h"

#include "devicelink/unit/product_table.h"

namespace radio {

std::vector<std::string> SplitNameList(const std::string& text) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\0', at);
    std::string name = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // An empty name ends the list, so "a\0b\0\0c" gives {"a", "b"}; text with no final NUL still
    // yields its last name.
    if (name.empty()) break;
    names.push_back(std::move(name));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return names;
}

std::vector<std::string> DefaultDoutNames(const RadioKind& kind) {
  if (kind.Dcp())
    return {"Dout 2.3", "Dout 2.4", "Dout 3.3", "Dout 3.4", "Dout 4.3", "Dout 4.4", "Dout 5.3", "Dout 5.4"};
  if (kind.twoByTwo) return {"Dout 1.1", "Dout 1.2"};
  return {"Dout 1.3", "Dout 2.3", "Dout 2.4", "Dout 3.3", "Dout 3.4", "Dout 4.3", "Dout 4.4", "Dout 5.3", "Dout 5.4"};
}

std::vector<std::string> DefaultDinNames(const RadioKind& kind) {
  if (kind.twoByTwo) return {"Din 1.3", "Din 1.4"};
  return {"Din 1.1", "Din 1.2", "Din 2.1", "Din 2.2", "Din 3.1", "Din 3.2", "Din 4.1", "Din 4.2", "Din 5.1", "Din 5.2"};
}

IoMasks WithUnitHidden(IoMasks m, const RadioKind& kind) {
  // ~3u sets every bit but the first two, so a 2x2 unit keeps at most positions 0 and 1 in each
  // column.
  if (kind.twoByTwo) m.hiddenDout |= ~3u, m.hiddenDin |= ~3u;
  if (kind.Dcp()) {
    // A DCP radio never shows Din positions, and below versionWord 796 no Dout positions either;
    // this matches ocTest in FeaturesOf, which needs versionWord above 795.
    m.hiddenDin = ~0u;
    if (kind.versionWord < 796) m.hiddenDout = ~0u;
  }
  // A base hides both columns, whatever the opener or the checks above left.
  if (kind.base) m.hiddenDout = m.hiddenDin = ~0u;
  return m;
}

std::vector<CheckBoxSlot> ColumnBoxes(const std::vector<std::string>& names, uint32_t hidden, uint32_t disabled,
                                      int positions) {
  std::vector<CheckBoxSlot> boxes;
  std::size_t next = 0;
  // Hidden positions use up no names: with hidden 0b1 and names {"A", "B"}, position 1 gets "A"
  // and position 2 gets "B". The loop stops when the names run out, even if positions remain.
  for (int p = 0; p < positions && next < names.size(); ++p) {
    if (hidden & (1u << p)) continue;
    boxes.push_back({p, names[next++], (disabled & (1u << p)) != 0});
  }
  return boxes;
}

uint32_t ChangeableMask(const std::vector<CheckBoxSlot>& boxes) {
  uint32_t mask = 0;
  for (const CheckBoxSlot& b : boxes)
    if (!b.disabled) mask |= 1u << b.position;
  return mask;
}

// Mode 1 shows only the thresholds, and mode 2 only the open-circuit group, and that only when
// some Dout box is shown; any other mode value is laid out as mode 0.
GroupsShown GroupsOf(int mode, const RadioKind& kind, bool factoryMode, bool anyDout, bool anyDin) {
  GroupsShown g;
  if (mode == kSetupBattery) {
    g.thresholds = true;
    return g;
  }
  if (mode == kSetupOpenCircuit) {
    g.openCircuit = anyDout;
    return g;
  }
  g.frequency = true;
  if (factoryMode) {
    g.factoryTests = true;
    return g;
  }
  // Factory mode has already returned, so the features are taken as outside factory mode.
  const RadioFeatures f = FeaturesOf(kind, false);
  g.thresholds = f.thresholds;
  g.fire = g.commCheck = f.fireAndTimeouts;
  g.dinReporting = f.reportRatesShown;
  g.openCircuit = f.ocTest && anyDout;
  g.reportAsap = f.diAsap && anyDin;
  return g;
}

namespace {

std::string UnitName(int appearance, int productIndex) {
  // Appearance 1 takes the product's second name column; every other appearance takes the first.
  const int column = appearance == 1 ? 1 : 0;
  return std::string(devicelink::FamilyName(1, appearance)) + " " + devicelink::ProductAt(productIndex).name[column];
}

}  // namespace

std::string SetupCaption(int mode, int appearance, int productIndex, bool factoryMode) {
  if (mode == kSetupBattery) return "Setup Battery";
  if (mode == kSetupOpenCircuit) return "Setup O/C";
  if (mode != kSetupRadio) return "Unknown Setup mode";
  return "Setup " + UnitName(appearance, productIndex) + (factoryMode ? " (Factory)" : "");
}

std::string ComplianceCaption(int appearance, int productIndex, const ComplianceSlot& slot) {
  return "Setup " + UnitName(appearance, productIndex) + " - " + slot.schemeName + (slot.schemeId == 0 ? " of" : "") +
         " compliance";
}

bool FactoryWatch::Take(const std::string& text) {
  // Looked at before it is cut to ten, so a long line still counts.
  recent_ += text;
  // The accumulated tail is searched, so a marker that arrives in two calls, such as "Wel" then
  // "come", is still found.
  if (recent_.find("Welcome") != std::string::npos || recent_.find("Down") != std::string::npos) {
    recent_.clear();
    return true;
  }
  // Only the last ten characters are kept, enough to hold the start of either marker until the
  // rest arrives.
  if (recent_.size() > 10) recent_.erase(0, recent_.size() - 10);
  return false;
}

}  // namespace radio
