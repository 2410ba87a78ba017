/*
 * Builds the texts a merge needs: the options word from the dialog's two choices and its readable
 * form, the report's padded columns and firmware labels, and free names for the merged system and
 * for extra units. Only MergedSystemName touches the database, reading TempSystems through `db`;
 * the other functions work on strings alone. MergedNumber and AllDigits serve the two naming
 * functions.
 */
#include "ioconfig/jobs/merge_text.h"

#include <algorithm>
#include <cstdlib>

#include "configdb/sql_helpers.h"

namespace ioconfig {
namespace {

// Base of the trace codes; MergedSystemName tags its two queries with kTrace + 1 and kTrace + 2.
constexpr unsigned kTrace = 106100;

// atoi of the text after the first "Merged_" (0 when there is none).
int MergedNumber(const CString& name) {
  // "A_Merged_12": the 7 skips "Merged_", and atoi("12") gives 12; a tail with no leading digits
  // gives 0.
  const int at = name.Find("Merged_");
  if (at < 0) return 0;
  return std::atoi(name.Mid(at + 7).GetString());
}

bool AllDigits(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    // An empty text passes, so NextSubUnitName turns "Pump_Sub" into "Pump_Sub1".
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

}  // namespace

unsigned MergeOptionsFromChoices(bool addExtraUnits, bool honourRouting) {
  // Add units with the reference route gives 2 + 8 + 1 = 11; add units honouring the subsidiary
  // route gives 4 + 1 = 5.
  unsigned options = honourRouting ? kMergeHonourSubRoute : kMergeUseRefRoute;
  if (addExtraUnits) {
    if (!honourRouting) options += kMergeRouteSubsViaBase;
    options += kMergeAddSubUnits;
  }
  return options;
}

CString MergeOptionsText(unsigned options) {
  static const char* const names[] = {"Add_Sub_Units", "Use_Ref_Route", "Honour_Sub_Route", "Route_Subs_Via_Base"};
  CString text;
  // Only the four low bits have names; higher bits are ignored. For 11 the text is "Add_Sub_Units,
  // Use_Ref_Route, Route_Subs_Via_Base".
  for (unsigned bit = 0; bit < 4; ++bit) {
    if ((options & (1u << bit)) == 0) continue;
    if (!text.IsEmpty()) text += ", ";
    text += names[bit];
  }
  return text;
}

void AppendSentence(CString& comment, const CString& text) {
  comment = comment.IsEmpty() ? text : comment + ". " + text;
}

CString ReportCell(const CString& text) { return CString::Printf("%-23s", text.GetString()); }

CString ReportLine(const CString& a, const CString& b, const CString& c, const CString& d, const CString& e) {
  return ReportCell(a) + "\t" + ReportCell(b) + "\t" + ReportCell(c) + "\t" + ReportCell(d) + "\t" + e;
}

CString ReportHeading() {
  return ReportLine("Unit/Card", "Reference System", "Subsidiary System", "Resulting System", "Comment");
}

CString ReportRule() {
  return ReportLine("---------", "----------------", "-----------------", "----------------", "-------");
}

CString FirmwareLabel(const CString& firmwareName, const CString& firmwareVersion) {
  CString name = firmwareName;
  // Every occurrence is removed, not just a leading one.
  name.Replace("Tavix", "");
  return ReportCell(name + " V" + (firmwareVersion.IsEmpty() ? CString("?.??") : firmwareVersion));
}

CString MergedSystemName(sqlite3* db, const CString& referenceName) {
  CString base = referenceName;
  // A merge of a merged system reuses the first base, so "A_Merged_3" gives "A". A name with
  // "Merged_" but no "_Merged" gives an empty base.
  if (referenceName.Find("Merged_") >= 0) {
    const int cut = referenceName.Find("_Merged");
    base = cut < 0 ? CString() : referenceName.Left(cut);
  }
  CString name = base + "_Merged_1";
  {
    // For rows "A_Merged_2" and "A_Merged_7" the highest is 7, so the name is "A_Merged_8". If the
    // statement fails to prepare, the name stays "_Merged_1".
    configdb::SqlRows rows(db, "SELECT SystemName FROM TempSystems WHERE SystemName LIKE ?", kTrace + 1,
                           {base + "_Merged_%"});
    if (rows.Prepared()) {
      int highest = 0;
      while (rows.Next()) highest = std::max(highest, MergedNumber(rows.Text(0)));
      name = base + "_Merged_" + CString::Printf("%d", highest + 1);
    }
  }
  // This exact-name check catches what the LIKE scan did not count and keeps raising the number
  // until it finds a free name.
  while (configdb::SqlQueryInt(db, "SELECT COUNT(*) FROM TempSystems WHERE SystemName = ?", kTrace + 2, {name}) != 0) {
    const int p = name.Find("Merged_") + 7;
    name = name.Left(p) + CString::Printf("%d", MergedNumber(name) + 1);
  }
  return name;
}

CString NextSubUnitName(const CString& name) {
  // The search for "_Sub" starts just before the last underscore, so only the last segment counts.
  // "Pump_Sub1" gives a tail of "1", so the result is "Pump_Sub2".
  const int k = name.ReverseFind('_');
  if (k >= 0) {
    const int sub = name.Find("_Sub", k > 0 ? k - 1 : 0);
    if (sub >= 0) {
      const CString tail = name.Mid(sub + 4);
      if (AllDigits(tail)) {
        const int value = tail.IsEmpty() ? 0 : std::atoi(tail.GetString());
        return name.Left(sub + 1) + "Sub" + CString::Printf("%d", value + 1);
      }
    }
  }
  return name + "_Sub";
}

void SortTextLines(std::vector<CString>& lines) {
  std::sort(lines.begin(), lines.end(), [](const CString& a, const CString& b) { return a.str() < b.str(); });
}

}  // namespace ioconfig
