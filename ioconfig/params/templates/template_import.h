#pragma once
// Copying catalogue templates into a system's templates: the plan (which
// catalogue template goes in under which name, asking for another name
// where the system has that name already) and the copy, one transaction a
// template.
#include <vector>

#include "configdb/lookups/id_text.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// What the user answers for a name the system already has.
struct NameConflictAnswer {
  bool skip = false;    // false: take `name` instead
  CString name;         // the new name, trimmed
  bool repeat = false;  // with skip: skip every further conflict of this import
};
class NameConflictResolver {
public:
  virtual ~NameConflictResolver() = default;
  virtual NameConflictAnswer Resolve(const CString& name) = 0;
};

// The (catalogue TemplateID, name to use) pairs for the chosen catalogue
// names, in their order. A name the catalogue lacks is skipped; a name the
// system has (or an earlier pair of this plan takes) goes to the resolver
// until it answers a free name or a skip.
std::vector<configdb::IdText> PlanTemplateImport(sqlite3* user, int systemId, const std::vector<CString>& names,
                                                 NameConflictResolver& resolver);

// Copies one catalogue template with its parameters under the next
// TemplateID of the whole table; 0 committed, otherwise 1 and nothing of it
// stays.
int CopyCatalogueTemplate(sqlite3* user, int systemId, int catalogueId, const CString& name);

struct TemplateCopyResult {
  int copied = 0;  // templates that stayed copied
  int errors = 0;  // the ones that did not
};
// Copies every pair in order; a failing one does not stop the rest.
TemplateCopyResult CopyTemplates(sqlite3* user, int systemId, const std::vector<configdb::IdText>& plan);

}  // namespace ioconfig
