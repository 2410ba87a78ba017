#pragma once
// The controls of the configuration tool's window (template 102) that the
// AutoMap tab works; the ids are the template's.
namespace ioconfig::automap {

enum Control : int {
  kSaveButton = 1001,
  kSystemsCombo = 1086,
  kGroupList = 1123,
  kUp = 1128,
  kDown = 1129,
  kTakePart = 1742,
  kFollowOn = 1743,  // radio group: "Follow on", "Specify Address:"
  kSpecifyAddress = 1744,
  kStartEdit = 1745,
  kPerform = 1748,
  kMinimum = 1760,  // radio group: "Minimum", "Specify Size:"
  kSpecifySize = 1761,
  kSizeEdit = 1762,
  kRangeCombo = 1763,
  kImport = 1767,
  kExport = 1768,
};

}  // namespace ioconfig::automap
