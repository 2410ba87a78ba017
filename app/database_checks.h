#pragma once
// The main program's questions to the user database about a system: is it
// there, and how does its version stand against the one asked about. A
// database that cannot be read is told apart from a system that is not in
// it: the answer says which, and the debug log names the failure.
#include <string>

#include "sysdef/loader/host_system_lookup.h"

namespace app {

struct DatabaseLookup {
  int word = 0;         // the last-programmed lookup's result word; 0 on failure
  bool failed = false;  // the database did not open or the query failed
  std::string candidateStamp;  // the database's stamp of the system
};

// The database's stamp of the system the last lookup asked about.
const std::string& LastCandidateStamp();

// The system name, its version stamp, the stamp it was programmed with and
// the host's ESN against the user database in the program folder.
DatabaseLookup FindHostSystemInDatabase(const std::string& name, const std::string& versionStamp,
                                        const std::string& programmedStamp, const std::string& hostEsn);

// The lookup the loader and the host-archive check ask through: the
// answer word, 0 when the database could not be read (logged).
sysdef::HostSystemLookup& UserDatabaseSystemLookup();

// After a host was programmed: which system, of which stamp, went into the
// host with this ESN. 0 recorded; 1 the update failed; -1 the database did
// not open or has no system of that name.
int RecordProgrammedSystem(const std::string& hostEsn, const std::string& name, const std::string& stamp);

// The activated system against the user database, and the problem bits that
// go with it.
struct ActivatedCheck {
  bool inDatabase = false;
  std::string message;  // "" when there is nothing to say
  int problemBit = -1;  // 4.4, 4.5 or 4.6 (the bit number), -1 none
};
ActivatedCheck CheckActivatedSystem(const std::string& name, const std::string& version);

}  // namespace app
