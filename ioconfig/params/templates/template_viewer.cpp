// The rows and columns of the "Template Params" viewer (template_viewer.h).
#include "ioconfig/params/templates/template_viewer.h"

#include <cstdlib>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace ioconfig {
namespace {

// Base of the trace codes the queries pass, one offset each.
constexpr unsigned kTrace = 29180;
// Widths of the first four shown columns, in order.
constexpr int kViewerWidths[] = {110, 120, 50, 120};
// Widths past the fourth column.
constexpr int kViewerExtraWidth = 100;

// The stored value's description from the catalogue's value list, the value
// itself when the list has no row for it or its description is empty.
CString ValueText(sqlite3* user, const CString& name, const CString& value, const CString& storage) {
  // Only "EE" storage is looked up in the value list; any other storage shows the stored value
  // unchanged.
  if (storage != "EE") return value;
  configdb::SqlRows rows(user, "SELECT Description FROM SysDB.IOValues WHERE ParamName=? AND Value=?", kTrace + 1,
                         {name, value});
  if (!rows.Next()) return value;
  const CString description = rows.Text(0);
  return description.IsEmpty() ? value : description;
}

}  // namespace

// Widths are given by position among the shown columns, counted after "Map Address" is dropped:
// the third column kept gets 50 and the fifth gets 100.
std::vector<TemplateViewerColumn> TemplateViewerColumns(sqlite3* user) {
  std::vector<TemplateViewerColumn> columns;
  configdb::SqlRows rows(user, "SELECT Property FROM SysDB.IOParamProperties WHERE Attribute='User' ORDER BY Sort",
                         kTrace + 2);
  while (rows.Next()) {
    CString heading = rows.Text(0);
    if (heading.EqualsNoCase("Map Address")) continue;
    if (heading == "Value/Target") heading = "Value";
    const std::size_t index = columns.size();
    const int width = index < std::size(kViewerWidths) ? kViewerWidths[index] : kViewerExtraWidth;
    columns.push_back({heading, width});
  }
  return columns;
}

// Underscores become dots so the configuration's leading number reads as a full-scale voltage. A
// raw 2048 under "5_0" gives 2048 * 5 / 4096 = " (2.500V)", and under any configuration containing
// "mA" gives 2048 * 30 / 4096 = " (15.00mA)". atof reads only a leading number, so a configuration
// starting with letters scales to 0.
CString TemplateRawValueSuffix(const CString& value, const CString& portConfig) {
  CString config = portConfig;
  config.Replace('_', '.');
  const double raw = std::atof(value);
  if (config.Find("mA") >= 0) return " (" + configdb::DoubleToStr(raw * 30 / 4096, 2) + "mA)";
  return " (" + configdb::DoubleToStr(raw * std::atof(config) / 4096, 3) + "V)";
}

std::vector<TemplateViewerRow> TemplateViewerRows(sqlite3* user, int catalogueId, const CString& type,
                                                  const CString& version) {
  const CString id = configdb::IntToStr(catalogueId);
  const CString portConfig = configdb::SqlQueryText(
      user, "SELECT Value FROM SysDB.SysTemplateParams WHERE TemplateID=" + id + " AND ParamName='port_cfg'", kTrace + 3);
  // The template's type and version are bound and its id is written into the text. The inner join
  // with the parameters view keeps only parameters that type and version define, and the left join
  // brings the value's bus offset when one is listed.
  configdb::SqlRows rows(
      user,
      "SELECT p.ParamName, p.Value, p.Description, p.Storage, pv.Unit, v.MODBUSOffset, v.Condition FROM "
      "SysDB.SysTemplateParams p JOIN SysDB.SysTemplates t ON t.TemplateID = p.TemplateID JOIN SysDB.IOParameters_View "
      "pv ON pv.IOType = t.TemplateType AND pv.IOVersion = t.Version AND pv.ParamName = p.ParamName LEFT JOIN "
      "SysDB.IOValuesView v ON v.IOType = t.TemplateType AND v.Version = t.Version AND v.ParamName = p.ParamName AND "
      "v.Value = p.Value WHERE t.TemplateID=" +
          id + " AND t.TemplateType=? AND t.Version=? ORDER BY pv.IOParamID",
      kTrace + 4, {type, version});
  std::vector<TemplateViewerRow> result;
  // The offset of the "function" row is carried to a later "addr" row, which relies on the ORDER
  // BY placing function first. Offset 40000 and addr 12 show "12 (40012)"; with no offset or no
  // earlier function row, addr shows its text alone.
  int functionOffset = -1;
  while (rows.Next()) {
    TemplateViewerRow row;
    row.name = rows.Text(0);
    const CString value = rows.Text(1);
    const CString text = ValueText(user, row.name, value, rows.Text(3));
    row.value = text;
    if (type == "AI" && row.name.Find("raw") >= 0 && !value.IsEmpty()) {
      row.value += TemplateRawValueSuffix(value, portConfig);
    }
    row.description = rows.Text(2);
    if (row.name.EqualsNoCase("function")) {
      functionOffset = rows.IsNull(5) ? -1 : rows.Int(5);
    } else if (row.name.EqualsNoCase("addr") && functionOffset >= 0) {
      row.value = text + " (" + configdb::IntToStr(std::atoi(value) + functionOffset) + ")";
    }
    CString unit = rows.Text(4);
    unit.TrimLeft();
    row.unit = unit;
    result.push_back(row);
  }
  return result;
}

}  // namespace ioconfig
