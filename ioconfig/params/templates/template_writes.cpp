// The IO Configuration dialog's template writes, each one transaction (template_writes.h).
#include "ioconfig/params/templates/template_writes.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/sql_batch.h"

namespace ioconfig {
namespace {

// Base of the trace codes the statements pass.
constexpr unsigned kTrace = 29200;

using configdb::IntToStr;

// Strips blanks from both ends of name and description before they are stored.
CString TrimmedBlanks(CString text) {
  text.Trim(" ");
  return text;
}

}  // namespace

// No link is returned when the I/O's TemplateID reads as 0, or when the template it names has an
// empty name, so a returned link always carries an id and a name.
TemplateLink LinkedTemplateOf(sqlite3* user, int ioId) {
  TemplateLink link;
  const int id = configdb::SqlQueryInt(user, "SELECT TemplateID FROM TempIOs WHERE IOID = " + IntToStr(ioId), kTrace + 10);
  if (id == 0) return link;
  const CString name =
      configdb::SqlQueryText(user, "SELECT TemplateName FROM TempTemplates WHERE TemplateID =" + IntToStr(id), kTrace + 11);
  if (!name.IsEmpty()) link = {id, name};
  return link;
}

// Everything runs inside RunAsOneChange. The new template id is one past the current largest, so a
// largest of 7 gives 8, and its parameter ids count up from one past the largest parameter id. The
// id is handed back only when no errors were counted.
int CreateTemplate(sqlite3* user, const NewTemplate& request, int ioId, const std::vector<TemplateValue>& values,
                   int* templateId) {
  int newId = 0;
  const int errors = RunAsOneChange(user, kTrace + 20, [&] {
    newId = configdb::SqlQueryInt(user, "SELECT MAX(TemplateID) AS MAXID FROM TempTemplates", kTrace + 12) + 1;
    int paramId = configdb::SqlQueryInt(user, "SELECT MAX(TemplateParamID) AS MAXID FROM TempTemplateParams", kTrace + 13) + 1;
    // System and template ids are written into the text; the four placeholders take name, type,
    // description and version in the order of params.
    const CString head = IntToStr(request.systemId) + ", " + IntToStr(newId) + ", ?, ?, ?, ?";
    configdb::SqlParams params = {TrimmedBlanks(request.name), request.ioType, TrimmedBlanks(request.description),
                                  request.ioVersion};
    int sum = 0;
    // An AI template also stores the card type as Variation, bound as a fifth parameter.
    if (request.ioType == "AI") {
      params.push_back(request.cardType);
      sum += configdb::SqlExec(user,
                               "INSERT INTO TempTemplates (SystemID, TemplateID, TemplateName, TemplateType, "
                               "Description, Version, Variation) VALUES (" +
                                   head + ", ?)",
                               kTrace + 15, params);
    } else {
      sum += configdb::SqlExec(user,
                               "INSERT INTO TempTemplates (SystemID, TemplateID, TemplateName, TemplateType, "
                               "Description, Version) VALUES (" +
                                   head + ")",
                               kTrace + 16, params);
    }
    // Each value copies DataType, Access and Storage from this I/O's parameter of the same name,
    // with LIMIT 1 taking one row. A name the I/O lacks inserts nothing, yet paramId still
    // advances, leaving a gap.
    for (const TemplateValue& row : values) {
      sum += configdb::SqlExec(user,
                               "INSERT INTO TempTemplateParams (TemplateID, TemplateParamID, ParamName, DataType, "
                               "Access, Storage, Value, Description) SELECT " +
                                   IntToStr(newId) + ", " + IntToStr(paramId) +
                                   ", ParamName, DataType, Access, Storage, ?, ? FROM TempIOParams WHERE IOID=" +
                                   IntToStr(ioId) + " AND ParamName=? LIMIT 1",
                               kTrace + 17, {row.value, row.description, row.paramName});
      ++paramId;
    }
    // The change reports success only when every SqlExec returned 0.
    return sum == 0;
  });
  if (errors == 0 && templateId != nullptr) *templateId = newId;
  return errors;
}

// The template's own parameters are written first, then the same values go to every other I/O
// linked to the template. This I/O is excluded, since its values are the source. Parameters absent
// from values are left as they were.
int UpdateTemplate(sqlite3* user, int templateId, int ioId, const std::vector<TemplateValue>& values) {
  const CString id = IntToStr(templateId);
  return RunAsOneChange(user, kTrace + 30, [&] {
    int sum = 0;
    for (const TemplateValue& row : values) {
      sum += configdb::SqlExec(user, "UPDATE TempTemplateParams SET Value =?, Description=? WHERE TemplateID=" + id +
                                         " AND ParamName =?",
                               kTrace + 18, {row.value, row.description, row.paramName});
    }
    for (const TemplateValue& row : values) {
      sum += configdb::SqlExec(user,
                               "UPDATE TempIOParams SET Value =?, Description=? WHERE IOID IN (SELECT IOID FROM "
                               "TempIOs WHERE TemplateID=" +
                                   id + " AND IOID!=" + IntToStr(ioId) + ") AND ParamName =?",
                               kTrace + 19, {row.value, row.description, row.paramName});
    }
    return sum == 0;
  });
}

// A templateId of 0 stores NULL, unlinking the I/O; this single statement runs outside
// RunAsOneChange.
int SaveTemplateLink(sqlite3* user, int ioId, int templateId) {
  const CString value = templateId != 0 ? IntToStr(templateId) : CString("NULL");
  return configdb::SqlExec(user, "UPDATE TempIOs SET TemplateID = " + value + " WHERE IOID = " + IntToStr(ioId),
                           kTrace + 21);
}

// For each parameter of the I/O's type and version, the I/O's value and description sit next to
// the template's. The inner join with TempTemplateParams keeps only parameters the template has,
// and the WHERE on TemplateID keeps only this template. The value list is matched on the
// template's value, so the bus offset and condition belong to it.
std::vector<TemplateValueRow> TemplateValueRows(sqlite3* user, int ioId, int templateId) {
  configdb::SqlRows rows(
      user,
      "SELECT SysDB.IOParameters_View.ParamName, SysDB.IOParameters_View.IOType, SysDB.IOParameters_View.IOVersion, "
      "SysDB.IOParameters_View.Storage, TempIOParams.Value, TempTemplateParams.Value, TempIOParams.Description, "
      "TempTemplateParams.Description, IOValuesView.MODBUSOffset, IOValuesView.Condition, "
      "SysDB.IOParameters_View.Unit FROM SysDB.IOParameters_View "
      "INNER JOIN TempIOs ON TempIOs.IOType = SysDB.IOParameters_View.IOType AND TempIOs.Version = "
      "SysDB.IOParameters_View.IOVersion INNER JOIN TempIOParams ON TempIOParams.IOID = TempIOs.IOID AND "
      "TempIOParams.ParamName = SysDB.IOParameters_View.ParamName LEFT OUTER JOIN TempTemplates ON "
      "TempTemplates.TemplateType = SysDB.IOParameters_View.IOType AND TempTemplates.Version = "
      "SysDB.IOParameters_View.IOVersion INNER JOIN TempTemplateParams ON TempTemplateParams.TemplateID = "
      "TempTemplates.TemplateID AND TempTemplateParams.ParamName = SysDB.IOParameters_View.ParamName LEFT OUTER JOIN "
      "SysDB.IOValuesView ON IOValuesView.IOType = IOParameters_View.IOType AND IOValuesView.Version = "
      "IOParameters_View.IOVersion AND IOValuesView.ParamName = IOParameters_View.ParamName AND IOValuesView.Value = "
      "TempTemplateParams.Value WHERE TempIOParams.IOID =" +
          IntToStr(ioId) + " AND TempTemplates.TemplateID = " + IntToStr(templateId) +
          " ORDER BY SysDB.IOParameters_View.IOParamID",
      kTrace + 22);
  std::vector<TemplateValueRow> result;
  while (rows.Next()) {
    TemplateValueRow row;
    row.paramName = rows.Text(0);
    row.ioType = rows.Text(1);
    row.ioVersion = rows.Text(2);
    row.storage = rows.Text(3);
    row.ioValue = rows.Text(4);
    row.templateValue = rows.Text(5);
    row.ioDescription = rows.Text(6);
    row.templateDescription = rows.Text(7);
    // A missing offset is -1, the same marker the viewer uses.
    row.modbusOffset = rows.IsNull(8) ? -1 : rows.Int(8);
    row.condition = rows.Text(9);
    row.unit = rows.Text(10);
    result.push_back(row);
  }
  return result;
}

}  // namespace ioconfig
