// The per-connection, per-thread keep of the SQL helpers' statements while a
// StatementReuse lives (statement_reuse.h).
#include "configdb/statements/statement_reuse.h"

#include <sqlite3.h>
#include <strings.h>

#include <cctype>
#include <memory>
#include <string>
#include <unordered_map>

#include "configdb/sql_helpers.h"

namespace configdb {
namespace {

// A scope keeps at most this many texts: a job that pastes ids into its
// statements would otherwise hold one compiled statement per row.
constexpr std::size_t kMaxKept = 512;

struct Kept {
  sqlite3_stmt* stmt = nullptr;
  bool inUse = false;
};

struct Cache {
  std::unordered_map<std::string, Kept> byText;
  std::unordered_map<sqlite3_stmt*, Kept*> byStatement;

  // Finalizes every statement not in use; one in use stays kept (SQLite
  // compiles it again on its next step).
  void LetGo() {
    for (auto it = byText.begin(); it != byText.end();) {
      if (it->second.inUse) {
        ++it;
        continue;
      }
      byStatement.erase(it->second.stmt);
      sqlite3_finalize(it->second.stmt);
      it = byText.erase(it);
    }
  }
};

thread_local std::unordered_map<sqlite3*, std::unique_ptr<Cache>> tCaches;

Cache* CacheOf(sqlite3* db) {
  const auto it = tCaches.find(db);
  return it == tCaches.end() ? nullptr : it->second.get();
}

bool ChangesSchema(const char* sql) {
  while (*sql == ' ' || *sql == '\t' || *sql == '\r' || *sql == '\n') ++sql;
  for (const char* word : {"CREATE", "DROP", "ALTER", "ATTACH", "DETACH", "VACUUM"}) {
    const std::size_t n = std::char_traits<char>::length(word);
    if (strncasecmp(sql, word, n) == 0 && !std::isalnum(static_cast<unsigned char>(sql[n]))) return true;
  }
  return false;
}

}  // namespace

StatementReuse::StatementReuse(sqlite3* db) : db_(db), owner_(db && !CacheOf(db)) {
  if (owner_) tCaches.emplace(db, std::make_unique<Cache>());
}

StatementReuse::~StatementReuse() {
  if (!owner_) return;
  const auto it = tCaches.find(db_);
  // Every helper hands its statement back before the scope can end, so
  // none is in use here.
  for (auto& [text, kept] : it->second->byText) sqlite3_finalize(kept.stmt);
  tCaches.erase(it);
}

std::size_t StatementReuse::KeptCount() const {
  const Cache* cache = CacheOf(db_);
  return cache ? cache->byText.size() : 0;
}

int AcquireStatement(sqlite3* db, const char* sql, unsigned trace, char kind, sqlite3_stmt** stmt) {
  Cache* cache = CacheOf(db);
  const bool schema = cache && ChangesSchema(sql);
  if (schema) cache->LetGo();
  if (cache && !schema) {
    const auto it = cache->byText.find(sql);
    if (it != cache->byText.end() && !it->second.inUse) {
      it->second.inUse = true;
      *stmt = it->second.stmt;
      return SQLITE_OK;
    }
  }
  const int rc = SqlPrepare(db, sql, -1, trace, stmt, nullptr, kind);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
    return rc;
  }
  if (cache && !schema && *stmt && cache->byText.size() < kMaxKept) {
    const auto [it, added] = cache->byText.try_emplace(sql, Kept{*stmt, true});
    if (added) cache->byStatement.emplace(*stmt, &it->second);
  }
  return rc;
}

void ReleaseStatement(sqlite3_stmt* stmt) {
  if (!stmt) return;
  if (Cache* cache = CacheOf(sqlite3_db_handle(stmt))) {
    const auto it = cache->byStatement.find(stmt);
    if (it != cache->byStatement.end()) {
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
      it->second->inUse = false;
      return;
    }
  }
  sqlite3_finalize(stmt);
}

}  // namespace configdb
