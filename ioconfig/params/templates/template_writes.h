#pragma once
// The template writes of the IO Configuration dialog: which template an I/O
// is linked to, saving the parameter list as a new template or over an
// existing one (whose other linked I/Os take the new values), the link that
// OK writes, and the rows that show a template's values for an I/O. Every
// value, name and description is bound; each write is one transaction.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// One row of the parameter list as it is written: the stored value (already
// turned back from a displayed description) and the description.
struct TemplateValue {
  CString paramName;
  CString value;
  CString description;
};

struct TemplateLink {
  int templateId = 0;  // 0 when the I/O is linked to no template that exists
  CString name;
};
TemplateLink LinkedTemplateOf(sqlite3* user, int ioId);

struct NewTemplate {
  int systemId = 0;
  CString name;         // trimmed of blanks here
  CString description;  // likewise
  CString ioType;
  CString ioVersion;
  CString cardType;  // the I/O's card type: an "AI" template's variation
};
// A new template with the next TemplateID of the whole table and one
// parameter row per value, with consecutive TemplateParamIDs, copying data
// type, access and storage from the I/O's own parameter of that name. 0 when
// committed (and *templateId set), otherwise 1 and nothing stays.
int CreateTemplate(sqlite3* user, const NewTemplate& request, int ioId, const std::vector<TemplateValue>& values,
                   int* templateId = nullptr);

// The template's values and those of every other I/O linked to it (not
// `ioId`, which OK writes). 0 when committed, else 1 and nothing stays.
int UpdateTemplate(sqlite3* user, int templateId, int ioId, const std::vector<TemplateValue>& values);

// The I/O's link: NULL for 0. 0 when written.
int SaveTemplateLink(sqlite3* user, int ioId, int templateId);

// One row per parameter of the I/O that the template has, in the I/O type's
// parameter order: what the IO Configuration dialog shows when a template is
// chosen. Empty for a template id that does not exist.
struct TemplateValueRow {
  CString paramName;
  CString ioType;
  CString ioVersion;
  CString storage;
  CString ioValue;
  CString templateValue;
  CString ioDescription;
  CString templateDescription;
  int modbusOffset = -1;  // -1 when the value carries none
  CString condition;
  CString unit;  // the parameter's measuring unit, as the catalogue stores it
};
std::vector<TemplateValueRow> TemplateValueRows(sqlite3* user, int ioId, int templateId);

}  // namespace ioconfig
