#pragma once
// The texts of a merge: the merged system's name, the extra units' names,
// the options line, the firmware labels and the report's columns.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Bits of the merge's options word, as the route planner reads them.
constexpr unsigned kMergeAddSubUnits = 1u << 0;
constexpr unsigned kMergeUseRefRoute = 1u << 1;
constexpr unsigned kMergeHonourSubRoute = 1u << 2;
constexpr unsigned kMergeRouteSubsViaBase = 1u << 3;

// The options word the two check boxes of the Merge dialog give: 2, 4, 11 or 5.
unsigned MergeOptionsFromChoices(bool addExtraUnits, bool honourRouting);
// The names of the set bits in bit order, joined by ", ".
CString MergeOptionsText(unsigned options);

// comment = text, or comment + ". " + text.
void AppendSentence(CString& comment, const CString& text);

// "%-23s": padded on the right, never cut.
CString ReportCell(const CString& text);
// Five tab-separated fields, the first four padded.
CString ReportLine(const CString& a, const CString& b, const CString& c, const CString& d, const CString& e);
CString ReportHeading();
CString ReportRule();

// The firmware name without "Tavix", " V", the version ("?.??" for none), padded.
CString FirmwareLabel(const CString& firmwareName, const CString& firmwareVersion);

// The name a merge of `reference` gives: the base (the part before
// "_Merged" of an earlier merge's name) + "_Merged_" + one above the highest
// number in use, then stepped on until no system has it.
CString MergedSystemName(sqlite3* db, const CString& referenceName);

// The next name tried for an extra unit whose name is taken: Pump → Pump_Sub
// → Pump_Sub1 → Pump_Sub2; Pump_Subway → Pump_Subway_Sub.
CString NextSubUnitName(const CString& name);

// Ascending byte order (the report's lists).
void SortTextLines(std::vector<CString>& lines);

}  // namespace ioconfig
