// The address-list builder's first run on a fresh user database (64,832
// address rows into the user file, then the same rows into the range tables
// of the scratch database) against a bare prepared insert of the same rows
// in one transaction (target: within 2x); and the range tables' copy path
// for the 60,000 MODBUS rows against a bare INSERT ... SELECT of them
// (target: within 1.5x). Both sides of each pair run in the same program.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "bench/support/bench_program.h"
#include "configdb/userdb/address_list_job.h"
#include "configdb/connections/sql_open.h"
#include "ioconfig/addressing/ranges/address_list_builder.h"
#include "ioconfig/addressing/ranges/range_tables.h"
#include "platform/files.h"
#include "tests/support/userdb/standard_user_db.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace {

constexpr int kRunIterations = 10;
constexpr int kCopyIterations = 40;

void Exec(sqlite3* db, const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

sqlite3* Open(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(configdb::FileUri(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
  return db;
}

sqlite3* OpenScratch(const testsupport::UserDbFixture& files) {
  sqlite3* scratch = nullptr;
  sqlite3_open(":memory:", &scratch);
  Exec(scratch, "ATTACH DATABASE '" + files.UserPath() + "' AS UserDB");
  Exec(scratch, "ATTACH DATABASE '" + files.CataloguePath() + "' AS SysDB");
  return scratch;
}

// A fresh copy of the standard user database, as a new installation has it.
void ResetUserFile(const testsupport::UserDbFixture& files) {
  platform::WriteFileAtomic(files.UserPath(), testsupport::userdb::StandardUserDbFiles().user);
}

// Fills `job` as the program's job is filled to build the lists of `files`.
void PrepareJob(configdb::AddressListJob& job, const testsupport::UserDbFixture& files) {
  job.userPath = files.UserPath();
  job.cataloguePath = files.CataloguePath();
  job.state.store(configdb::kAddressListRunning);
}

struct AddressRow {
  int address;
  std::string access;
  std::string name;
  int channel;
};

// The rows a first run writes, as the builder wrote them.
const std::vector<AddressRow>& AllRows() {
  static const std::vector<AddressRow> rows = [] {
    testsupport::UserDbFixture files;
    configdb::AddressListJob job;
    PrepareJob(job, files);
    ioconfig::AddressListReport report;
    ioconfig::BuildBusAddressLists(job, report);
    std::vector<AddressRow> all;
    sqlite3* user = Open(files.UserPath());
    for (const char* list :
         {"MODBUSAddrList", "IVC_MUXAddrList", "IVC_PROAddrList", "IVC_64AddrList", "Parallel_ControllerAddrList"}) {
      const bool mux = std::string(list) == "IVC_MUXAddrList";
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(user, (std::string("SELECT Address, Access, Name") + (mux ? ", Channel" : ", 0") + " FROM " + list).c_str(),
                         -1, &stmt, nullptr);
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        all.push_back({sqlite3_column_int(stmt, 0), reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                       reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)), sqlite3_column_int(stmt, 3)});
      }
      sqlite3_finalize(stmt);
    }
    sqlite3_close(user);
    return all;
  }();
  return rows;
}

void BM_FirstRunWithRangeTables(benchmark::State& state) {
  testsupport::UserDbFixture files;
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    files.CloseConnections();
    ResetUserFile(files);
    sqlite3* scratch = OpenScratch(files);
    configdb::AddressListJob job;
    PrepareJob(job, files);
    ioconfig::AddressListReport report;
    state.ResumeTiming();
    if (ioconfig::BuildBusAddressLists(job, report) != ioconfig::kBuildDone || ioconfig::FillRangeTables(scratch) != 0) {
      state.SkipWithError("build failed");
    }
    state.PauseTiming();
    rows = report.rowsWritten;
    sqlite3_close(scratch);
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
}

void BM_BarePreparedInsertFloor(benchmark::State& state) {
  testsupport::UserDbFixture files;
  const std::vector<AddressRow>& rows = AllRows();
  for (auto _ : state) {
    state.PauseTiming();
    files.CloseConnections();
    ResetUserFile(files);
    state.ResumeTiming();
    sqlite3* user = Open(files.UserPath());
    Exec(user, "BEGIN");
    Exec(user, "CREATE TABLE FloorList (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Address INTEGER, Access CHAR(1), "
               "Name CHAR(30), Channel INTEGER)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(user, "INSERT INTO FloorList (Address, Access, Name, Channel) VALUES (?, ?, ?, ?)", -1, &insert,
                       nullptr);
    for (const AddressRow& row : rows) {
      sqlite3_bind_int(insert, 1, row.address);
      sqlite3_bind_text(insert, 2, row.access.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, row.name.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int(insert, 4, row.channel);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(user, "COMMIT");
    sqlite3_close(user);
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}

// A user file whose MODBUS list is complete and whose other lists are empty,
// so that the copy path copies exactly the 60,000 MODBUS rows.
void PrepareModbusOnly(testsupport::UserDbFixture& files) {
  configdb::AddressListJob job;
  PrepareJob(job, files);
  ioconfig::AddressListReport report;
  ioconfig::BuildBusAddressLists(job, report);
  sqlite3* user = Open(files.UserPath());
  Exec(user, "DELETE FROM IVC_MUXAddrList; DELETE FROM IVC_PROAddrList; DELETE FROM IVC_64AddrList; DELETE FROM "
             "Parallel_ControllerAddrList");
  sqlite3_close(user);
}

// Times `copy` of the 60,000 MODBUS rows on a fresh scratch connection each
// iteration, opened and closed outside the timing.
template <typename Copy>
void TimeModbusCopy(benchmark::State& state, Copy copy) {
  testsupport::UserDbFixture files;
  PrepareModbusOnly(files);
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* scratch = OpenScratch(files);
    state.ResumeTiming();
    copy(scratch);
    state.PauseTiming();
    sqlite3_close(scratch);
    state.ResumeTiming();
  }
}

void BM_CopyPathModbus(benchmark::State& state) {
  TimeModbusCopy(state, [&state](sqlite3* scratch) {
    if (ioconfig::FillRangeTables(scratch) != 0) state.SkipWithError("copy failed");
  });
}

void BM_BareInsertSelectFloor(benchmark::State& state) {
  TimeModbusCopy(state, [](sqlite3* scratch) {
    Exec(scratch, "CREATE TABLE Floor (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ADDR INTEGER, Access CHAR(1), "
                  "Name CHAR(30)); INSERT INTO Floor (ADDR, Access, Name) SELECT Address, Access, Name FROM "
                  "UserDB.MODBUSAddrList");
  });
}

BENCHMARK(BM_FirstRunWithRangeTables)->Unit(benchmark::kMillisecond)->Iterations(kRunIterations);
BENCHMARK(BM_BarePreparedInsertFloor)->Unit(benchmark::kMillisecond)->Iterations(kRunIterations);
BENCHMARK(BM_CopyPathModbus)->Unit(benchmark::kMillisecond)->Iterations(kCopyIterations);
BENCHMARK(BM_BareInsertSelectFloor)->Unit(benchmark::kMillisecond)->Iterations(kCopyIterations);

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::RunBenchmarks(argc, argv, [](const benchsupport::RunTimes& times) {
    times.PrintRealAndCpuRatio("first run with range tables / floor", "BM_FirstRunWithRangeTables",
                               "BM_BarePreparedInsertFloor", 2.0);
    times.PrintRealAndCpuRatio("MODBUS copy path / floor", "BM_CopyPathModbus", "BM_BareInsertSelectFloor", 1.5);
  });
}
