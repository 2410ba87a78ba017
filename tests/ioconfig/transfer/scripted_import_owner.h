/*
 * Each owner callback either hands back the fixture's connections and folder or appends to a
 * public field, so a test runs an import and then reads the statuses, messages, saves,
 * confirmation rows and result from those fields. ConfirmSystem and SaveSystem return whatever the
 * test left in confirmAnswer and saveAnswer. CheckAddUnit returns the code of the first check that
 * fails against the user connection.
 */
#pragma once
// The owner a transcript import talks to, scripted for tests: the fixture's
// real connections, the confirmation and the save answered as a test says,
// every message and call recorded. The add-unit check answers from the
// working copy (unit count, base, ESN, name) as the editor's does, without
// the route room, which these systems always have.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "ioconfig/jobs/unit_names.h"
#include "ioconfig/transfer/transcript/transcript_import_owner.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace testsupport {

class ScriptedImportOwner : public ioconfig::TranscriptImportOwner {
public:
  explicit ScriptedImportOwner(UserDbFixture& fx) : fx_(fx) {}

  ioconfig::Connections Databases() override { return {fx_.Catalogue(), fx_.User(), fx_.Scratch()}; }
  std::string UserDbFolder() override { return fx_.Folder(); }
  void SetJobStatus(const std::string& text) override { statuses.push_back(text); }
  void StepProgress() override { ++steps; }
  // The third argument is ignored. Each message is stored as text and caption joined by " / ",
  // which is the form the tests compare, e.g. "System already contains a unit with ESN: ... /
  // Existing unit".
  void JobMessageBox(const std::string& text, const std::string& caption, bool) override {
    messages.push_back(text + " / " + caption);
  }
  // Opens the file read-only only to record its Systems rows, e.g. "Pump[2]|2023-04-15
  // 08:15:30|MODBUS|1". If the open fails, confirmRows keeps what it had. The handle is closed
  // either way, and a test that sets confirmAnswer empty cancels the import.
  std::string ConfirmSystem(const std::string& path) override {
    confirmPath = path;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      confirmRows = QueryRows(db, "SELECT SystemName, LastModifyTime, BusType, SystemTypeID FROM Systems");
    }
    sqlite3_close(db);
    return confirmAnswer;
  }
  // The checks run in this order and the first failure decides the code: 1 when the system already
  // holds kMaxOrdinaryUnits or more units, 4 when a radio system has no base unit, 7 when the
  // working copy has a unit of the same model and ESN, 6 when the description already names a
  // unit, otherwise 0.
  int CheckAddUnit(int systemId, const std::string& esn, const std::string& model,
                   const std::string& description) override {
    sqlite3* user = fx_.User();
    if (ioconfig::CountSystemUnits(user, systemId) >= ioconfig::kMaxOrdinaryUnits) return 1;
    if (configdb::GetSystemTypeId(user, systemId) == configdb::kSystemTypeRadio &&
        !configdb::SystemHasBaseUnit(user, systemId)) {
      return 4;
    }
    // Model and ESN are bound as parameters, while the integer system id is spliced into the
    // statement text.
    if (configdb::SqlQueryInt(user, ("SELECT COUNT(*) FROM TempBaseUnit WHERE UnitType = ? AND ESN = ? AND SystemID = " +
                                     std::to_string(systemId)).c_str(),
                              1, {model.c_str(), esn.c_str()}) != 0) {
      return 7;
    }
    if (ioconfig::FindUnitIdByName(user, description.c_str(), systemId)) return 6;
    return 0;
  }
  void SetCurrentSystem(int systemId) override { currentSystem = systemId; }
  // Each save is stored as id|name|flag, e.g. "22||1" for an empty name. The return value is
  // saveAnswer, which stays empty unless a test sets it.
  std::string SaveSystem(int systemId, const std::string& name, int flag) override {
    saves.push_back(std::to_string(systemId) + "|" + name + "|" + std::to_string(flag));
    return saveAnswer;
  }
  // Stores "enabled" or "caption" so a test can tell which state was set last; it stays empty if
  // the import never calls this.
  void SetSaveButton(bool changed) override { saveButton = changed ? "enabled" : "caption"; }
  // The name and version are stored as name|version, e.g. "Pump[2]|3", and the report path is kept
  // apart in resultReport.
  void ShowImportResult(const std::string& name, const std::string& report, int version) override {
    result = name + "|" + std::to_string(version);
    resultReport = report;
  }
  void SetCurrentMappingSystem(const std::string& name) override { selected = name; }

  // Defaults to a non-empty answer, so an import gets past the confirmation unless a test clears
  // it.
  std::string confirmAnswer = "picked";
  std::string saveAnswer;
  std::vector<std::string> statuses, messages, saves, confirmRows;
  std::string confirmPath, saveButton, result, resultReport, selected;
  int steps = 0;
  int currentSystem = 0;

private:
  // Only a reference is held, so the fixture must outlive this owner; every database and folder
  // call goes through it.
  UserDbFixture& fx_;
};

}  // namespace testsupport
