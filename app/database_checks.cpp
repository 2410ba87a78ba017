/*
 * Answers the main program's database questions by filling a last-programmed query with a system
 * name, its stamps and a host ESN, and running it against the user database of the run's program
 * folder. FindHostSystemInDatabase keeps the database's stamp in a file-level string.
 * LastCandidateStamp hands that string out until the next lookup overwrites it.
 * UserDatabaseSystemLookup wraps the same lookup for the loader. CheckActivatedSystem turns the
 * lookup's word into a problem bit and a message, and RecordProgrammedSystem writes back which
 * system went into a host.
 */
#include "app/database_checks.h"

#include "app/shell_state.h"
#include "configdb/connections/db_connections.h"
#include "configdb/connections/main_services.h"
#include "devicelink/debug/debug_log.h"
#include "sysdef/host/host_capture_decision.h"

namespace app {

namespace {
// Shared by every lookup in the run; each call to FindHostSystemInDatabase replaces it, and a
// failed one empties it.
std::string g_lastCandidateStamp;
}

const std::string& LastCandidateStamp() { return g_lastCandidateStamp; }

DatabaseLookup FindHostSystemInDatabase(const std::string& name, const std::string& versionStamp,
                                        const std::string& programmedStamp, const std::string& hostEsn) {
  configdb::LastProgrammedQuery query;
  query.name = name;
  query.programmedStamp = programmedStamp;
  query.hostEsn = hostEsn;
  query.versionStamp = versionStamp;
  configdb::DbConnectionSet set;
  set.programFolder = ProgramFolderOfRun();
  // A word of 0 or more is an answer; -1 means the database did not open, and any other negative
  // value means the query failed.
  const int word = configdb::FindLastProgrammedSystem(set, query);
  // The name row's stamp: the version of that system the database holds.
  g_lastCandidateStamp = word >= 0 ? query.name.str() : std::string();
  if (word >= 0) return {word, false, g_lastCandidateStamp};
  // On a failure the caller gets word 0 with failed set, so a lookup that could not run is never
  // read as "not in the database".
  devicelink::LogText(std::string("((FindHostSystem ") + name + ":" + versionStamp + ": the user database " +
                      (word == -1 ? "did not open" : "could not be read") + "))\r\n");
  return {0, true, ""};
}

sysdef::HostSystemLookup& UserDatabaseSystemLookup() {
  // A single instance is made on the first call and shared by all callers; it passes back only the
  // word, so a failure reaches the loader as 0.
  class UserDatabase final : public sysdef::HostSystemLookup {
  public:
    uint32_t FindHostSystemInDatabase(const std::string& name, const std::string& versionStamp,
                                      const std::string& buildStamp, const std::string& hostEsn) override {
      return static_cast<uint32_t>(app::FindHostSystemInDatabase(name, versionStamp, buildStamp, hostEsn).word);
    }
  };
  static UserDatabase lookup;
  return lookup;
}

int RecordProgrammedSystem(const std::string& hostEsn, const std::string& name, const std::string& stamp) {
  configdb::DbConnectionSet set;
  // Uses the same program-folder connection set as the lookup, so the record lands in the database
  // that later lookups read.
  set.programFolder = ProgramFolderOfRun();
  return configdb::RecordLastProgrammed(set, hostEsn, name, stamp);
}

ActivatedCheck CheckActivatedSystem(const std::string& name, const std::string& version) {
  ActivatedCheck check;
  // An empty name returns the defaults: not in the database, no message, problem bit -1.
  if (name.empty()) return check;
  const DatabaseLookup found = FindHostSystemInDatabase(name, version, "", "");
  if (found.failed) {
    check.message = "The user database could not be read, so the Activated system could not be checked";
    return check;
  }
  // The version bits are compared only for a system the database holds; if they match neither the
  // host-newer nor the database-newer value, no message is set and problemBit stays -1.
  check.inDatabase = (found.word & sysdef::kComparisonInDatabase) != 0;
  if (!check.inDatabase) {
    check.problemBit = 4;
    check.message = "Database does not contain the current Activated system";
  } else if ((found.word & sysdef::kComparisonVersionBits) == sysdef::kComparisonHostNewer) {
    check.problemBit = 5;
    check.message = "Database contains an old version of the Activated system";
  } else if ((found.word & sysdef::kComparisonVersionBits) == sysdef::kComparisonDatabaseNewer) {
    check.problemBit = 6;
    check.message = "Database contains an updated version of the Activated system";
  }
  return check;
}

}  // namespace app
