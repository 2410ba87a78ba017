// The plan and the copy of catalogue templates into a system (template_import.h).
#include "ioconfig/params/templates/template_import.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/params/templates/template_lists.h"

namespace ioconfig {
namespace {

// Base of the numbers passed with this file's statements.
constexpr unsigned kTrace = 29160;

// Catches names taken earlier in the same plan, which are not in the database yet.
bool PlannedAlready(const std::vector<configdb::IdText>& plan, const CString& name) {
  for (const configdb::IdText& pair : plan) {
    if (pair.text == name) return true;
  }
  return false;
}

}  // namespace

std::vector<configdb::IdText> PlanTemplateImport(sqlite3* user, int systemId, const std::vector<CString>& names,
                                                 NameConflictResolver& resolver) {
  std::vector<configdb::IdText> plan;
  bool skipConflicts = false;
  // Taken by value so it can be trimmed and replaced by the resolver's answers.
  for (CString name : names) {
    name.Trim();
    const int catalogueId = CatalogueTemplateByName(user, name).id;
    // Names the catalogue has no template for are left out without asking.
    if (catalogueId <= 0) continue;
    // Repeats until the name is free in both the system and the plan; e.g. "Pump" taken, answered
    // "Pump 2" also taken, asks again about "Pump 2".
    while (true) {
      if (!TemplateNameExists(user, systemId, name) && !PlannedAlready(plan, name)) {
        plan.push_back({catalogueId, name});
        break;
      }
      // After a skip with `repeat`, every later conflict is skipped without asking.
      if (skipConflicts) break;
      const NameConflictAnswer answer = resolver.Resolve(name);
      if (answer.skip) {
        skipConflicts = answer.repeat;
        break;
      }
      name = answer.name;
      // A new name is trimmed like the given ones; it still copies the catalogue template of the
      // first name.
      name.Trim();
    }
  }
  return plan;
}

int CopyCatalogueTemplate(sqlite3* user, int systemId, int catalogueId, const CString& name) {
  using configdb::IntToStr;
  const CString source = IntToStr(catalogueId);
  // Every statement here runs in one transaction and is kept or dropped together.
  return RunAsOneChange(user, kTrace + 2, [&] {
    // The largest id of every system's templates, read inside the transaction
    // that takes the next one.
    const CString newId =
        IntToStr(configdb::SqlQueryInt(user, "SELECT MAX(TemplateID) FROM TempTemplates", kTrace + 1) + 1);
    // Copies the catalogue row under this system, the new id and the bound name.
    int errors = configdb::SqlExec(
        user,
        "INSERT INTO TempTemplates (SystemID, TemplateID, TemplateName, TemplateType, Description, Version, Variation) "
        "SELECT " +
            IntToStr(systemId) + ", " + newId +
            ", ?, TemplateType, Description, Version, Variation FROM SysDB.SysTemplates WHERE "
            "SysDB.SysTemplates.TemplateID=" +
            source,
        kTrace + 6, {name});
    // The parameters follow under the same new id.
    errors += configdb::SqlExec(
        user,
        "INSERT INTO TempTemplateParams (TemplateID, ParamName, DataType, Access, Storage, Value, Description) "
        "SELECT " +
            newId +
            ", ParamName, DataType, Access, Storage, Value, Description FROM SysDB.SysTemplateParams WHERE "
            "SysDB.SysTemplateParams.TemplateID = " +
            source,
        kTrace + 7);
    return errors == 0;
  });
}

// Each entry is copied in its own transaction, so a failure leaves earlier copies in place and the
// loop goes on.
TemplateCopyResult CopyTemplates(sqlite3* user, int systemId, const std::vector<configdb::IdText>& plan) {
  TemplateCopyResult result;
  for (const configdb::IdText& pair : plan) {
    // 0 when that copy was committed; otherwise its count is added to the errors.
    const int errors = CopyCatalogueTemplate(user, systemId, pair.id, pair.text);
    if (errors == 0) {
      ++result.copied;
    } else {
      result.errors += errors;
    }
  }
  return result;
}

}  // namespace ioconfig
