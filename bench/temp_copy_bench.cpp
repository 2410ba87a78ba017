// Working-copy round trip of a large user database: CopyTableToTemp then
// CopyTempToTable of IOParams (20 systems of 250 units, a million parameter
// rows) against the floor of moving the same rows with bare
// INSERT INTO ... SELECT statements, in the same run. Target: within 1.5x.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "bench/support/bench_program.h"
#include "configdb/sql_helpers.h"
#include "configdb/connections/sql_open.h"
#include "configdb/workingcopy/temp_tables.h"
#include "configdb/userdb/user_schema.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kSystems = 20;
constexpr int kUnitsPerSystem = 250;
constexpr int kIosPerUnit = 10;
constexpr int kParamsPerIo = 20;
constexpr const char* kColumns =
    "IOParamID, IOID, ParamName, DataType, Access, Storage, Value, Description, TargetIOID, TargetIOParam";

struct BigDatabase {
  testsupport::TempFolder folder;
  sqlite3* db = nullptr;

  BigDatabase() {
    // Opened as the program opens a user database, so the file has the
    // program's page size.
    configdb::SqlOpen(folder.File("TavixIOUser.TVX").c_str(), &db, configdb::kOpenReadWriteCreate);
    // Both sides commit the same number of times; without waiting for the
    // disk the comparison is not drowned by other programs' I/O.
    sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    configdb::CreateUserSchema(db, {"MODBUS"});
    const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(kSystems * kUnitsPerSystem * kIosPerUnit * kParamsPerIo - 1) +
        ") INSERT INTO IOParams (IOParamID, IOID, ParamName, DataType, Access, Storage, Value, Description) "
        "SELECT i + 1, i / " + std::to_string(kParamsPerIo) +
        " + 1, 'param' || (i % 20), 'u16', CASE WHEN i % 2 THEN 'R' ELSE 'W' END, 'EE', CAST(i % 1000 AS TEXT), "
        "'parameter of unit ' || (i / 200) FROM n";
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const std::string floor = std::string("CREATE TABLE FloorCopy AS SELECT * FROM IOParams WHERE 0");
    sqlite3_exec(db, floor.c_str(), nullptr, nullptr, nullptr);
  }
  ~BigDatabase() { sqlite3_close(db); }
};

BigDatabase& Database() {
  static BigDatabase database;
  return database;
}

void Exec(sqlite3* db, const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

void BM_WorkingCopyRoundTrip(benchmark::State& state) {
  sqlite3* db = Database().db;
  for (auto _ : state) {
    int failures = configdb::CopyTableToTemp(db, db, "IOParams", true);
    Exec(db, "BEGIN");
    failures += configdb::CopyTempToTable(db, "IOParams");
    Exec(db, "COMMIT");
    if (failures != 0) state.SkipWithError("copy failed");
  }
  state.counters["rows"] = configdb::CountRows(db, "IOParams");
}

void BM_BareInsertSelectFloor(benchmark::State& state) {
  sqlite3* db = Database().db;
  for (auto _ : state) {
    state.PauseTiming();
    Exec(db, "DELETE FROM FloorCopy");
    state.ResumeTiming();
    Exec(db, "BEGIN");
    Exec(db, std::string("INSERT INTO FloorCopy (") + kColumns + ") SELECT " + kColumns + " FROM IOParams");
    Exec(db, "COMMIT");
    state.PauseTiming();
    Exec(db, "DELETE FROM IOParams");
    state.ResumeTiming();
    Exec(db, "BEGIN");
    Exec(db, std::string("INSERT INTO IOParams (") + kColumns + ") SELECT " + kColumns + " FROM FloorCopy");
    Exec(db, "COMMIT");
  }
  state.counters["rows"] = configdb::CountRows(db, "IOParams");
}

BENCHMARK(BM_WorkingCopyRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareInsertSelectFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::RunBenchmarks(argc, argv, [](const benchsupport::RunTimes& times) {
    times.PrintRealAndCpuRatio("round trip / floor", "BM_WorkingCopyRoundTrip", "BM_BareInsertSelectFloor", 1.5);
  });
}
