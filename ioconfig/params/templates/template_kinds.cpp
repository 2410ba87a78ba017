// Template kinds and the labels a kind combo shows (template_kinds.h).
#include "ioconfig/params/templates/template_kinds.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 29100;

// Each row becomes a kind labelled by TemplateKindLabel and is appended in row order, so the
// table's indices follow the order the statement returns.
void AddKinds(TemplateKindTable& table, sqlite3* db, const char* sql, unsigned trace) {
  configdb::SqlRows rows(db, sql, trace);
  while (rows.Next()) {
    const TemplateKind kind{rows.Text(0), rows.Text(1), rows.Text(2)};
    table.Add(TemplateKindLabel(kind), kind);
  }
}

}  // namespace

CString TemplateKindLabel(const TemplateKind& kind) {
  // DI and DO read the version the opposite way round: {"DI","0"} gives "DI (DCP)" but {"DO","0"}
  // gives "DO (NonDCP)"; only AI shows the variation.
  if (kind.type == "AI") return "AI (" + kind.variation + ")";
  if (kind.type == "DI") return CString("DI") + (kind.version == "0" ? " (DCP)" : " (NonDCP)");
  if (kind.type == "DO") return CString("DO") + (kind.version == "1" ? " (DCP)" : " (NonDCP)");
  return kind.type + " (" + kind.version + ")";
}

TemplateKindTable SystemTemplateKinds(sqlite3* user, int systemId, bool withAllTypes) {
  TemplateKindTable table;
  // The entry's type is kAllTemplateTypes, which KindConditions treats as no filter at all.
  if (withAllTypes) table.Add(kAllTemplateTypes, {kAllTemplateTypes, "", ""});
  AddKinds(table, user,
           "SELECT TemplateType,Version,Variation FROM TempTemplates WHERE SystemID=" + configdb::IntToStr(systemId) +
               " GROUP BY TemplateType, Version, Variation",
           kTrace + 1);
  return table;
}

TemplateKindTable CatalogueTemplateKinds(sqlite3* user) {
  TemplateKindTable table;
  // The empty kind here is never used as a filter: the import dialog passes null for index 0
  // instead.
  table.Add("All", {});
  AddKinds(table, user,
           "SELECT TemplateType,Version,Variation FROM SysDB.SysTemplates GROUP BY TemplateType, Version, Variation",
           kTrace + 2);
  return table;
}

}  // namespace ioconfig
