#pragma once
// The controls of the configuration tool's window (template 102) that the
// Mapping Edit and Playback pages work; the ids are the template's.
namespace ioconfig::page {

enum Control : int {
  kEditButton = 1000,
  kSaveButton = 1001,
  kLoadButton = 1002,
  kMappingViewList = 1004,
  kMappingViewRangeCombo = 1006,
  kUsedAddressOnly = 1085,
  kSystemsCombo = 1086,
  kRangeCombo = 1101,
  kLeftList = 1123,
  kMiddleList = 1124,
  kRightList = 1125,
  kMapButton = 1126,
  kUnmapButton = 1127,
  kReverseView = 1140,
  kStatusLine = 1141,
  kDisplayEsn = 1142,
  kChannelSlotCombo = 1143,
  kIoFilterBox = 1164,
  kAddressViewCombo = 1283,
  kIoButton = 1284,
  kRangeMapParamCombo = 1286,
  kSupportedParams = 1505,
  kSortBy = 1506,
  kNormalMapRadio = 1584,
  kRangeMapRadio = 1585,
  kRangeUnmapRadio = 1586,
  kShowAllInputs = 1764,
};

}  // namespace ioconfig::page
