// The double-click on a parameter of the Mapping Edit page's left list
// (parameter-first arrangement) (param_double_click.h).
#include "ioconfig/mapping/page/param_double_click.h"

#include <vector>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/direct/direct_link_lists.h"
#include "ioconfig/addressing/buses/ivc_mux_numbering.h"
#include "ioconfig/addressing/lists/map_fit.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/lists/param_first_lists.h"
#include "ioconfig/addressing/table_names.h"
#include "ioconfig/mapping/working_copy_change.h"
#include "ioconfig/params/io/io_parameter_dlg.h"
#include "ioconfig/params/io/param_display.h"
#include "ioconfig/params/io/param_lookups.h"
#include "platform/message_box.h"

namespace ioconfig {
namespace {

// Base tag for this file's SQL statements; later statements add 2, 3 and 4.
constexpr unsigned kTrace = 52800;

using configdb::IntToStr;

// The fields ReadParameter fills; ioId stays 0 when the parameter was not found.
struct Parameter {
  CString system, unit, cardNumber, ioNumber, name;
  CString cardType, ioType, version, access;
  int ioId = 0;
  CString value, description;
};

// Joins the parameter view to the working copy's system, unit and parameter tables; the column
// positions read below must match the SELECT order, and an unknown id returns the default with
// ioId 0.
Parameter ReadParameter(sqlite3* user, int paramId) {
  Parameter p;
  configdb::SqlRows row(user,
                        "SELECT v.CardType, v.IOType, v.Version, v.Access, v.IOID, v.CardNumber, v.IONumber, "
                        "v.ParamName, s.SystemName, u.Description, t.Value, t.Description FROM IOParams_View AS v "
                        "INNER JOIN TempSystems AS s ON s.SystemID = v.SystemID INNER JOIN TempBaseUnit AS u ON "
                        "u.UnitID = v.UnitID INNER JOIN TempIOParams AS t ON t.IOParamID = v.IOParamID WHERE "
                        "v.IOParamID = ?",
                        kTrace, {IntToStr(paramId)});
  if (!row.Next()) return p;
  p.cardType = row.Text(0);
  p.ioType = row.Text(1);
  p.version = row.Text(2);
  p.access = row.Text(3);
  p.ioId = row.Int(4);
  p.cardNumber = row.Text(5);
  p.ioNumber = row.Text(6);
  p.name = row.Text(7);
  p.system = row.Text(8);
  p.unit = row.Text(9);
  p.value = row.Text(10);
  p.description = row.Text(11);
  return p;
}

// Writes the changed map address; false when the fit test refused it.
bool WriteAddress(WorkingCopyChange& change, const PageContext& page, int paramId, const Parameter& p,
                  const CString& stem, int current, const CString& wanted) {
  const Connections& db = page.Db();
  const CString table = MapTable(page.State().busType);
  // With no map table for the bus, or for ELGAL, nothing is written and the caller treats it as
  // success.
  if (table.IsEmpty() || stem == "ELGAL") return true;
  const bool doNotMap = wanted == "Do not map" || wanted == "0";
  const std::optional<long long> number = ParseWholeNumber(CutDecoration(wanted));
  // The address comes from the text with its decoration cut: "120" gives 120, while "Do not map",
  // "0", negative numbers, non-numbers and anything above 0x7fffffff give 0.
  const int start = doNotMap || !number || *number < 0 || *number > 0x7fffffff ? 0 : static_cast<int>(*number);
  // A non-empty text that is neither an unmap request nor a positive address changes nothing.
  if (!wanted.IsEmpty() && !doNotMap && start == 0) return true;  // no address to place
  const WidthAccess range = GetRangeWidthAccess(page.State());
  // The fit test runs only for a positive address; a result of 0 means the block fits.
  const int fit = start > 0 ? CheckMapFit(db, page.State(), start, paramId, range.width, stem, 1, false) : 0;
  // A result above 32600 carries an alignment, reported as the result less 32600: 32604 asks for a
  // multiple of 4 plus 1.
  if (fit > 32600) {
    platform::ShowMessageBox("Data has alignment requirements.\nAddress must be multiple of " +
                                 std::to_string(fit - 32600) + " + 1",
                             "Incorrect Alignment", platform::kMbIconInformation);
    return false;
  }
  // Any other positive result is the block size that did not fit.
  if (fit >= 1) {
    platform::ShowMessageBox("Insufficient free space to fit the required block size of " + std::to_string(fit),
                             "Insufficient address space", platform::kMbIconInformation);
    return false;
  }
  const CString id = IntToStr(paramId);
  if (doNotMap) {
    // Unmapping removes every row of the parameter and leaves one row with ADDR 0 and the
    // parameter's access.
    change.Exec("DELETE FROM " + table + " WHERE IOParamID = ?", {id});
    change.Exec("INSERT INTO " + table + " (IOParamID, Access, ADDR) VALUES (?, ?, 0)", {id, p.access});
    return true;
  }
  // The row at the current address goes (a "Do not map" row when there is
  // none), in the map's own numbering; IVC MUX keeps the channel beside it.
  change.Exec("DELETE FROM " + table + " WHERE IOParamID = ? AND ADDR = ?", {id, IntToStr(current)});
  // Start is 0 here only for an empty text: the current row is deleted and none added.
  if (start <= 0) return true;
  if (stem == "IVC_MUX") {
    change.Exec("INSERT INTO " + table + " (IOParamID, Access, Channel, ADDR) VALUES (?, ?, ?, ?)",
                {id, p.access, IntToStr(IvcMuxChannelOf(start)), IntToStr(start)});
  } else {
    change.Exec("INSERT INTO " + table + " (IOParamID, Access, ADDR) VALUES (?, ?, ?)", {id, p.access, IntToStr(start)});
  }
  return true;
}

}  // namespace

OfferedValues DoubleClickValues(sqlite3* catalogue, const CString& ioType, const CString& version,
                                const CString& paramName, const CString& currentValue) {
  OfferedValues offered;
  // Without an I/O type nothing is offered and there is no choice.
  if (ioType.IsEmpty()) return offered;
  configdb::SqlRows values(catalogue,
                           "SELECT Description, Value FROM IOValuesView WHERE IOType = ? AND Version = ? AND "
                           "ParamName = ?",
                           kTrace + 2, {ioType, version, paramName});
  // Reading stops after kDoubleClickValues rows, so a current value beyond that count leaves
  // choice empty.
  while (static_cast<int>(offered.texts.size()) < kDoubleClickValues && values.Next()) {
    offered.texts.push_back(values.Text(0));
    // The first description whose value matches the current value, ignoring case, becomes the
    // choice.
    if (offered.choice.IsEmpty() && values.Text(1).EqualsNoCase(currentValue)) offered.choice = values.Text(0);
  }
  return offered;
}

bool ParamDoubleClickEdit::OnParamDoubleClick(const PageContext& page, int row) {
  // Acts only on the Mapping Edit tab in the reverse (parameter-first) arrangement, where the row
  // indexes LIST2.
  if (row < 0 || !page.MappingEdit() || !page.Reverse()) return false;
  const Connections& db = page.Db();
  const int paramId = ParamIdOfRow(db.scratch, "LIST2", row);
  const Parameter p = ReadParameter(db.user, paramId);
  // ioId 0 means ReadParameter found no such parameter.
  if (p.ioId == 0) return false;
  const CString bus = page.State().busType;
  const CString stem = BusStem(bus);

  const OfferedValues offered = DoubleClickValues(db.catalogue, p.ioType, p.version, p.name, p.value);
  const std::vector<CString>& texts = offered.texts;
  // The current address comes from the stem's mapped-I/O view; a bus with no stem gives 0, and
  // addresses below 1 show as empty text.
  const int current = stem.IsEmpty() ? 0
                                     : configdb::SqlQueryInt(db.user, "SELECT ADDR FROM " + stem +
                                                                          "MappedIO_View WHERE IOParamID = ?",
                                                             kTrace + 3, {IntToStr(paramId)});
  const CString currentText = current >= 1 ? IntToStr(current) : CString();

  IoParameterDlg dlg;
  dlg.user = db.user;
  dlg.catalogue = db.catalogue;
  dlg.ioId = p.ioId;
  dlg.busType = bus;
  dlg.currentAddress = currentText;
  dlg.systemText = "System: " + p.system;
  dlg.unitText = "Unit: " + p.unit;
  dlg.cardNumberText = "Card number: " + p.cardNumber;
  dlg.cardTypeText = "Card type: " + p.cardType;
  dlg.ioNumberText = "IO number: " + p.ioNumber;
  dlg.ioTypeText = "IO type: " + p.ioType;
  dlg.paramText = "Parameter: " + p.name;
  dlg.description = p.description;
  dlg.value = p.value;
  dlg.valueChoice = offered.choice;
  dlg.valueTexts = texts;
  // A cancelled or unaccepted dialog changes nothing.
  if (dlg.DoModal() != ui::IDOK || !dlg.accepted) return false;

  // With offered values the chosen description is turned back into its catalogue value; otherwise
  // the typed value is used as it stands.
  const CString value = texts.empty() ? dlg.value : ValueOfDescription(db.catalogue, dlg.valueChoice, p.name);
  const bool valueChanged = value != p.value;
  const bool descriptionChanged = dlg.description != p.description;
  // The dialog shows the address without letting it be edited, and hands
  // back none for a parameter another one targets: that is no request to
  // unmap it.
  const bool addressChanged = !dlg.mapAddress.IsEmpty() && dlg.mapAddress != currentText;
  // Nothing is written, and no change is opened, when nothing differs.
  if (!valueChanged && !descriptionChanged && !addressChanged) return false;
  // All writes join one working-copy change, which only takes effect through Finish; a failed
  // Finish returns false and skips the list rebuild.
  WorkingCopyChange change(db.user, kTrace + 4);
  const CString id = IntToStr(paramId);
  if (valueChanged) change.Exec("UPDATE TempIOParams SET Value = ? WHERE IOParamID = ?", {value, id});
  if (descriptionChanged) change.Exec("UPDATE TempIOParams SET Description = ? WHERE IOParamID = ?", {dlg.description, id});
  // A refused address keeps the value and description edits.
  if (addressChanged) WriteAddress(change, page, paramId, p, stem, current, dlg.mapAddress);
  // The system is touched even when only the value or description changed.
  change.TouchSystem(page.State().systemId);
  if (!change.Finish()) return false;
  if (addressChanged) {
    // Only an address change rebuilds the row's address list and the free address list.
    BuildParamAddressList(page.lists, ReadParamRow(db.scratch, page.State(), row));
    BuildFreeAddressList(page.lists, row);
  }
  return true;
}

}  // namespace ioconfig
