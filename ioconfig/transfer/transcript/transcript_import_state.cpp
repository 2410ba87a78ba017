// What the transcript import's phases share while it runs (transcript_import_state.h).
#include "ioconfig/transfer/transcript/transcript_import_state.h"

#include <cstring>

namespace ioconfig {

namespace {
// The wrappers below log with trace numbers from kTrace + 1 to kTrace + 4.
constexpr unsigned kTrace = 49100;
}

ImportState::ImportState() {
  // memset fills every byte, which suits these unsigned char tables: every route slot and group
  // parent starts as kNoSlot.
  std::memset(routeSlots, kNoSlot, sizeof routeSlots);
  std::memset(groupParents, kNoSlot, sizeof groupParents);
}

ImportSql::ImportSql(sqlite3* user, sqlite3* catalogue)
    : user_(user), catalogue_(catalogue), failuresAtStart_(configdb::SqlLogFailureCount()) {}

void ImportSql::Exec(const std::string& sql, const configdb::SqlParams& params) {
  // Failures land in the shared SQL log and are not returned; Failed reads them from there.
  configdb::SqlExec(user_, sql.c_str(), kTrace + 1, params);
}

int ImportSql::Int(const std::string& sql, const configdb::SqlParams& params) {
  return configdb::SqlQueryInt(user_, sql.c_str(), kTrace + 2, params);
}

std::string ImportSql::Text(const std::string& sql, const configdb::SqlParams& params) {
  return configdb::SqlQueryText(user_, sql.c_str(), kTrace + 3, params).str();
}

std::string ImportSql::CatalogueText(const std::string& sql, const configdb::SqlParams& params) {
  // Only this wrapper runs on the catalogue; the other three use the working copy.
  return configdb::SqlQueryText(catalogue_, sql.c_str(), kTrace + 4, params).str();
}

// Any change from the baseline counts, with the baseline raised by whatever Disregard added.
bool ImportSql::Failed() const { return configdb::SqlLogFailureCount() != failuresAtStart_; }

std::string Num(long long value) { return std::to_string(value); }

}  // namespace ioconfig
