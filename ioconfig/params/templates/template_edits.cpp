// The template manager's delete and rename (template_edits.h).
#include "ioconfig/params/templates/template_edits.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/params/templates/template_lists.h"

namespace ioconfig {
namespace {

// Base of the numbers passed with this file's statements.
constexpr unsigned kTrace = 29140;

}  // namespace

int DeleteTemplate(sqlite3* user, int templateId) {
  const CString id = configdb::IntToStr(templateId);
  // The error counts are summed, so all three statements run; any failure returns false and, as
  // the header states, nothing is kept.
  return RunAsOneChange(user, kTrace + 1, [&] {
    int errors = configdb::SqlExec(user, "DELETE FROM TempTemplates WHERE TemplateID=" + id, kTrace + 5);
    errors += configdb::SqlExec(user, "DELETE FROM TempTemplateParams WHERE TemplateID=" + id, kTrace + 6);
    // Linked I/Os lose their link, so none keeps the id of a template that is gone.
    errors += configdb::SqlExec(user, "UPDATE TempIOs SET TemplateID = Null WHERE TemplateID=" + id, kTrace + 7);
    return errors == 0;
  });
}

RenameResult RenameTemplate(sqlite3* user, int systemId, const CString& oldName, const CString& newName,
                            const CString& newDescription) {
  CString name = newName;
  // Trim() drops all white space at the ends of the name, Trim(" ") only blanks from the
  // description, so a tab at a description's end stays.
  name.Trim();
  CString description = newDescription;
  description.Trim(" ");
  if (name.IsEmpty()) return RenameResult::kEmptyName;
  // Checked before the update, so renaming to the template's own current name reports kNameTaken.
  if (TemplateIdByName(user, systemId, name) != 0) return RenameResult::kNameTaken;
  // Only a template of the old name in this system is updated; names and description are bound.
  if (configdb::SqlExec(user,
                        "UPDATE TempTemplates SET TemplateName =?, Description=? WHERE TemplateName=? AND SystemID =" +
                            configdb::IntToStr(systemId),
                        kTrace + 8, {name, description, oldName}) != 0) {
    return RenameResult::kFailed;
  }
  // The new name was free: it is there now only if a template took it.
  return TemplateIdByName(user, systemId, name) != 0 ? RenameResult::kRenamed : RenameResult::kFailed;
}

}  // namespace ioconfig
