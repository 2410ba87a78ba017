#pragma once
// What the export and generator benches share: the saved MODBUS system both
// measure, the statement profile they can print, and how their reference
// SELECTs turn rows into lines of the bytes the measured code wrote. Header
// only: the user database fixtures are linked by the programs that use it.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/userdb/system_fixture_builder.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace benchsupport {

// 100 units x 6 cards x 8 I/Os (about 20,000 parameter rows), saved, in a
// user database of its own that is also CORVANE_HOME.
struct MappedSystemBench {
  MappedSystemBench(const char* system, const char* program) {
    setenv("CORVANE_HOME", db.Folder().c_str(), 1);
    testsupport::userdb::SystemShape shape;
    shape.name = system;
    shape.units = 100;
    shape.cardsPerUnit = 6;
    shape.iosPerCard = 8;
    std::string error;
    systemId = testsupport::userdb::AddSystem(db.User(), db.Catalogue(), shape, &error);
    if (systemId == 0) std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    // Every DI value and DO desired of the system on its own address.
    db.Exec("INSERT INTO TempMODBUSMap (IOParamID, Access, Addr) SELECT p.IOParamID, p.Access, CASE WHEN i.IOType = "
            "'DO' THEN 1 ELSE 10001 END + ROW_NUMBER() OVER (PARTITION BY i.IOType ORDER BY p.IOParamID) FROM "
            "TempIOParams p JOIN TempIOs i ON i.IOID = p.IOID JOIN TempBaseUnit u ON u.UnitID = i.UnitID WHERE "
            "u.SystemID = " + std::to_string(systemId) +
            " AND ((i.IOType = 'DI' AND p.ParamName = 'value') OR (i.IOType = 'DO' AND p.ParamName = 'desired'))");
    db.SaveWorkingCopy();
  }

  testsupport::UserDbFixture db;
  int systemId = 0;
};

// With `variable` set in the environment, the time of each statement of the
// databases, summed by its first 100 characters. The time runs from the
// first step to the reset, so it includes the caller's own work between the
// rows (and nested statements).
class StatementProfile {
public:
  StatementProfile(const char* variable, std::initializer_list<sqlite3*> dbs) : dbs_(dbs) {
    on_ = std::getenv(variable) != nullptr;
    if (!on_) return;
    for (sqlite3* db : dbs_) sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &StatementProfile::Take, this);
  }
  ~StatementProfile() {
    if (on_)
      for (sqlite3* db : dbs_) sqlite3_trace_v2(db, 0, nullptr, nullptr);
  }
  StatementProfile(const StatementProfile&) = delete;
  StatementProfile& operator=(const StatementProfile&) = delete;

  // The `count` longest, longest first.
  void PrintLongest(std::size_t count) const {
    if (!on_) return;
    std::vector<std::pair<double, std::string>> top;
    for (const auto& [sql, entry] : times_) top.emplace_back(entry.first, std::to_string(entry.second) + "x " + sql);
    std::sort(top.rbegin(), top.rend());
    for (std::size_t n = 0; n < top.size() && n < count; ++n)
      std::printf("%9.1f ms  %s\n", top[n].first, top[n].second.c_str());
  }

private:
  static int Take(unsigned, void* self, void* statement, void* nanoseconds) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    auto& entry = static_cast<StatementProfile*>(self)->times_[std::string(sql ? sql : "").substr(0, 100)];
    entry.first += static_cast<double>(*static_cast<long long*>(nanoseconds)) / 1e6;
    ++entry.second;
    return 0;
  }

  std::vector<sqlite3*> dbs_;
  bool on_ = false;
  std::map<std::string, std::pair<double, int>> times_;
};

// The row's columns as text, each followed by `separator`.
inline std::string RowText(sqlite3_stmt* stmt, const char* separator) {
  std::string line;
  for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
    const unsigned char* text = sqlite3_column_text(stmt, c);
    line += text ? reinterpret_cast<const char*>(text) : "";
    line += separator;
  }
  return line;
}

// Each line filled out or cut to an equal share of `bytes`, its "\r\n"
// included, so that a reference writes what the measured code wrote.
inline void FillLinesTo(std::vector<std::string>& lines, long long bytes) {
  const long long perLine = lines.empty() ? 0 : bytes / static_cast<long long>(lines.size());
  for (std::string& line : lines) {
    line.resize(static_cast<std::size_t>(perLine > 2 ? perLine - 2 : 0), ' ');
    line += "\r\n";
  }
}

}  // namespace benchsupport
