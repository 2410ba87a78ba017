#pragma once
// Unit ESNs: a digit string whose first three characters are the unit type
// and whose length the catalogue fixes per type.
#include "platform/cstring.h"

struct sqlite3;

namespace configdb {

constexpr int kEsnValid = 1;
constexpr int kEsnCorrectionProposed = 2;
constexpr int kEsnOptionPropose = 2;

// Required length for the ESN's unit type from the catalogue; 0 when the
// type is not in it.
int GetEsnLength(sqlite3* catalogue, const CString& esn);
// kEsnValid, kEsnCorrectionProposed (message holds the proposal) or 0
// (message says why).
int ValidateEsn(CString esn, CString& message, sqlite3* catalogue, int options);

}  // namespace configdb
