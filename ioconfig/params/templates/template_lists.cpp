// The statements behind the template lists and the look-ups by name (template_lists.h).
#include "ioconfig/params/templates/template_lists.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 29120;

using configdb::IntToStr;
using configdb::SqlParams;

// The kind conditions of a list statement, their values appended to `params`.
CString KindConditions(const TemplateKind* kind, SqlParams& params) {
  // No kind or "All types" adds no condition and leaves params untouched.
  if (kind == nullptr || kind->type == kAllTemplateTypes) return "";
  params.push_back(kind->type);
  params.push_back(kind->version);
  // Params are pushed in the same order as the placeholders. Non-AI kinds match type and version;
  // AI also matches the variation, e.g. {"AI","1","776"} binds three values.
  if (kind->type != "AI") return " AND TemplateType=? AND Version=?";
  params.push_back(kind->variation);
  return " AND TemplateType=? AND Version=? AND Variation=?";
}

}  // namespace

std::vector<TemplateRow> ListSystemTemplates(sqlite3* user, int systemId, const TemplateKind* kind) {
  const CString system = IntToStr(systemId);
  SqlParams params;
  // The system id is pasted in as an integer; the inner count covers only this system's templates,
  // and the LEFT JOIN keeps templates that no I/O links to, with a NULL count.
  const CString sql =
      "SELECT TemplateName, Description, Count FROM TempTemplates LEFT JOIN (SELECT TemplateID, COUNT(*) AS Count "
      "FROM TempIOs WHERE TemplateID IN (SELECT TemplateID FROM TempTemplates WHERE SystemID=" +
      system + ") GROUP BY TemplateID) USING (TemplateID) WHERE SystemID=" + system + KindConditions(kind, params);
  std::vector<TemplateRow> result;
  configdb::SqlRows rows(user, sql, kTrace + 1, params);
  while (rows.Next()) {
    // NULL becomes "0", the text the manager compares to decide whether linked I/Os exist.
    result.push_back({rows.Text(0), rows.Text(1), rows.IsNull(2) ? CString("0") : rows.Text(2)});
  }
  return result;
}

int TemplateIdByName(sqlite3* user, int systemId, const CString& name) {
  return configdb::SqlQueryInt(
      user, "SELECT TemplateID FROM TempTemplates WHERE SystemID=" + IntToStr(systemId) + " AND TemplateName=?",
      kTrace + 2, {name});
}

bool TemplateNameExists(sqlite3* user, int systemId, const CString& name) {
  return configdb::SqlQueryInt(user,
                               "SELECT COUNT(*) FROM TempTemplates WHERE SystemID=" + IntToStr(systemId) +
                                   " AND TemplateName=?",
                               kTrace + 3, {name}) != 0;
}

int CountOtherLinkedIos(sqlite3* user, int templateId, int ioId) {
  return configdb::SqlQueryInt(
      user, "SELECT COUNT(*) FROM TempIOs WHERE TemplateID=" + IntToStr(templateId) + " AND IOID!=" + IntToStr(ioId),
      kTrace + 4);
}

std::vector<LinkedIoRow> ListLinkedIos(sqlite3* user, int templateId, bool byEsn) {
  // The column is one of two fixed texts and is used both as the first selected column and as the
  // sort key.
  const CString unit = byEsn ? "ESN" : "TempBaseUnit.Description";
  const CString sql = "SELECT " + unit +
                      ", Cardnumber, IONumber, IOName FROM TempIOs JOIN TempCards USING (CardID, UnitID) JOIN "
                      "TempBaseUnit USING (UnitID) WHERE TemplateID=" +
                      IntToStr(templateId) + " ORDER BY " + unit;
  std::vector<LinkedIoRow> result;
  configdb::SqlRows rows(user, sql, kTrace + 5);
  while (rows.Next()) result.push_back({rows.Text(0), rows.Text(1), rows.Text(2), rows.Text(3)});
  return result;
}

std::vector<CatalogueTemplateRow> ListCatalogueTemplates(sqlite3* user, const TemplateKind* kind) {
  SqlParams params;
  CString sql = "SELECT TemplateName, TemplateType, Version, Description, Variation FROM SysDB.SysTemplates";
  if (kind == nullptr) {
    // Only the unfiltered list is ordered; filtered rows come in database order.
    sql += " ORDER BY TemplateType, Version, Variation";
  } else {
    // "WHERE 1=1" lets the conditions, which start with " AND", be appended unchanged, including
    // when they are empty.
    sql += " WHERE 1=1" + KindConditions(kind, params);
  }
  std::vector<CatalogueTemplateRow> result;
  configdb::SqlRows rows(user, sql, kTrace + 6, params);
  while (rows.Next()) {
    result.push_back({TemplateKindLabel({rows.Text(1), rows.Text(2), rows.Text(4)}), rows.Text(0), rows.Text(3)});
  }
  return result;
}

CatalogueTemplateRef CatalogueTemplateByName(sqlite3* user, const CString& name) {
  CatalogueTemplateRef ref;
  configdb::SqlRows rows(user, "SELECT TemplateID, TemplateType, Version FROM SysDB.SysTemplates WHERE TemplateName=?",
                         kTrace + 7, {name});
  // Only the first match is read; a missing name or an id of 0 or less leaves id at 0.
  if (rows.Next() && rows.Int(0) > 0) ref = {rows.Int(0), rows.Text(1), rows.Text(2)};
  return ref;
}

}  // namespace ioconfig
