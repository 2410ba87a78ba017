#pragma once
// The rows of the "Template Params" viewer: one catalogue template's
// parameters with their value texts, units and descriptions, and the
// viewer's columns from the catalogue's user properties.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

struct TemplateViewerColumn {
  CString heading;
  int width = 0;
};
// The catalogue's user properties in order, without "Map Address" and with
// "Value/Target" shown as "Value"; none when the catalogue has none.
std::vector<TemplateViewerColumn> TemplateViewerColumns(sqlite3* user);

// " (20.00mA)" for a raw value of a current-loop port configuration,
// " (1.500V)" for a voltage one; `portConfig` is the template's port_cfg
// value as stored ("ai4_20mA").
CString TemplateRawValueSuffix(const CString& value, const CString& portConfig);

struct TemplateViewerRow {
  CString name;
  CString value;  // the value text with its real value or bus address in brackets
  CString unit;
  CString description;
};
// The parameters of catalogue template `catalogueId` of that type and version,
// in the order of the I/O type's parameters (user connection, SysDB attached).
std::vector<TemplateViewerRow> TemplateViewerRows(sqlite3* user, int catalogueId, const CString& type,
                                                  const CString& version);

}  // namespace ioconfig
