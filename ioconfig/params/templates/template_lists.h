#pragma once
// The statements behind the template lists: a system's templates with the
// number of I/Os linked to each, the I/Os linked to one template, the
// catalogue's templates, and the look-ups by name. Names and kind values are
// bound, never pasted into the statement.
#include <vector>

#include "ioconfig/params/templates/template_kinds.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

struct TemplateRow {
  CString name;
  CString description;
  CString linkedIos;  // "0" when none
};
// A system's templates in database order; `kind` null or of type
// "All types" lists all, otherwise type and version (and the variation for
// "AI") must match.
std::vector<TemplateRow> ListSystemTemplates(sqlite3* user, int systemId, const TemplateKind* kind);

// 0 when the system has no template of that name.
int TemplateIdByName(sqlite3* user, int systemId, const CString& name);
bool TemplateNameExists(sqlite3* user, int systemId, const CString& name);
// The I/Os linked to the template other than `ioId`.
int CountOtherLinkedIos(sqlite3* user, int templateId, int ioId);

struct LinkedIoRow {
  CString unit;  // ESN or the unit's description
  CString card;
  CString io;
  CString ioName;
};
// Ordered by the unit column.
std::vector<LinkedIoRow> ListLinkedIos(sqlite3* user, int templateId, bool byEsn);

struct CatalogueTemplateRow {
  CString kindLabel;
  CString name;
  CString description;
};
// The catalogue's templates (user connection, SysDB attached); `kind` null
// lists all, ordered by kind.
std::vector<CatalogueTemplateRow> ListCatalogueTemplates(sqlite3* user, const TemplateKind* kind);

struct CatalogueTemplateRef {
  int id = 0;  // 0 when the catalogue has no template of that name
  CString type;
  CString version;
};
CatalogueTemplateRef CatalogueTemplateByName(sqlite3* user, const CString& name);

}  // namespace ioconfig
