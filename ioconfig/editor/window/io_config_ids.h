#pragma once
// Control ids of the configuration tool's window (template 102).
namespace ioconfig {

enum IoConfigIds : int {
  kIoConfigDlgId = 102,
  // Lists, trees and tabs.
  kSystemTree = 1003,
  kSystemsList = 1004,
  kViewTabs = 1005,
  kTabPageFrame = 1010,  // the frame around the tab pages
  kMapListLeft = 1123,
  kMapListMiddle = 1124,
  kMapListRight = 1125,
  kRouteList = 1144,
  kRouteTree = 1145,
  // Buttons.
  kExitButton = 2,
  kEditButton = 1000,  // Edit / Manifest / Export / Load
  kSaveButton = 1001,  // Save / Activate / Import
  kLoadButton = 1002,
  kMergeButton = 1541,
  kMapButton = 1126,
  kUnmapButton = 1127,
  kIoButton = 1284,
  kAutoMapUp = 1128,
  kAutoMapDown = 1129,
  kPerformAutoMap = 1748,
  kAutoMapImport = 1767,
  kAutoMapExport = 1768,
  // Combo boxes.
  kBusCombo = 1006,
  kSystemsCombo = 1086,
  kRangeCombo = 1101,
  kFilterCombo = 1143,  // channel or slot filter, route cycle
  kAddressKindCombo = 1283,
  kAutoMapRangeKindCombo = 1286,
  kAutoMapRangeCombo = 1763,
  kRouteOption1 = 1769,
  kRouteOption2 = 1770,
  kRouteOption3 = 1771,
  // Check boxes.
  kUsedAddressOnly = 1085,
  kReverseView = 1140,
  kDisplayEsn = 1142,
  kIoFilter = 1164,
  kSupportedParams = 1505,
  kSortBy = 1506,
  kAutoMapThisParameter = 1742,
  kShowAllInputs = 1764,
  kListAllUnits = 1766,
  // Radio buttons and groups.
  kNormalMapMode = 1584,
  kRangeMapMode = 1585,
  kRangeUnmapMode = 1586,
  kMapModeGroup = 1587,
  kFollowOn = 1743,
  kSpecifyAddress = 1744,
  kStartAddressGroup = 1746,
  kSizeGroup = 1749,
  kMinimumSize = 1760,
  kSpecifySize = 1761,
  // Edits.
  kStartAddressEdit = 1745,
  kSizeEdit = 1762,
  // Statics.
  kStatusText = 1141,
  kBanner = 1147,
  kHostSystemName = 1301,
  kHostSystemVersion = 1302,
  kHostSystemHeading = 1303,
  kSplitter = 1109,
  kChangeOrderText = 1747,
  kAutoMapRangeLabel = 1765,
  kSummary = 1772,
  kSummary2 = 1773,
  kRouteStatus = 1774,
};

// Timers: the id asked for (a refused id is tried again 29 further on) and
// the period. The poll timer watches the address-list builder and runs the
// automatic sequences; the refresh timer redraws a mapping page once the
// keys have settled; the settle timer only marks the time after the lists
// became ready.
constexpr int kTimerIdStep = 29;
constexpr int kPollTimerAsk = 1;
constexpr int kPollPeriodMs = 100;
constexpr int kRefreshTimerAsk = 2;
constexpr int kRefreshPeriodMs = 500;
constexpr int kSettleTimerAsk = 123;
constexpr int kSettlePeriodMs = 3000;

// The hidden range combos of AutoMap.
constexpr int kHiddenAutoMapCombos[] = {1706, 1707, 1708, 1709, 1720, 1721, 1722, 1723, 1724, 1725,
                                        1726, 1727, 1728, 1729, 1740, 1741};

}  // namespace ioconfig
