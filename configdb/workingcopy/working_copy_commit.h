#pragma once
// Making the working copy permanent: every Temp table copied back into its
// permanent table in one transaction, and the record in DBHistory of the
// catalogue and program versions that saved the file. The error word tells
// which tables failed; a failed save has changed no permanent table.
#include <functional>

#include "platform/cstring.h"

struct sqlite3;

namespace configdb {

// Bits of the error word of CommitWorkingCopy.
enum SaveErrorBit : unsigned {
  kSaveBeginFailed = 1u << 0,
  kSaveSystems = 1u << 1,
  kSaveBaseUnit = 1u << 2,
  kSaveCards = 1u << 3,
  kSaveIOs = 1u << 4,
  kSaveIOParams = 1u << 5,
  kSaveRouteCycles = 1u << 6,
  kSaveHost = 1u << 7,
  kSavePlayback = 1u << 8,
  kSaveRadioSetting = 1u << 9,
  kSaveUnitSetting = 1u << 10,
  kSaveW2SHost = 1u << 11,
  kSaveTemplates = 1u << 12,
  kSaveTemplateParams = 1u << 13,
  kSaveAutomap = 1u << 14,
  kSaveBusListUnread = 1u << 15,  // the catalogue's bus list could not be read
  kSaveBusMap = 1u << 16,         // {prefix}Map of any bus
  kSaveBusDirectMap = 1u << 17,   // {prefix}DirectMap of any bus
  kSaveElgalCards = 1u << 18,
  kSaveDirectMapping = 1u << 19,
  kSaveCommitFailed = 1u << 20,  // every copy ran, but the commit did not
};

// The text every failed save reports (with its final blank).
constexpr const char* kSaveFailedMessage = "Errors occurred, no changes commited to database. ";

// Copies the working copy of `user` back into its permanent tables in one
// transaction, dropping first the indexes made on the working copy: the bus maps, direct maps and Elgal cards of every bus the
// catalogue lists, DirectMapping, then Systems, BaseUnit, Cards, IOs,
// IOParams, RouteCycles, Host, Playback, RadioSetting, UnitSetting, W2SHost,
// Templates, TemplateParams and Automap; `step` runs after each bus and each
// table. Returns 0 when committed; otherwise the error word, after rolling
// back (unless BEGIN itself failed) and reporting it once.
unsigned CommitWorkingCopy(sqlite3* user, sqlite3* catalogue, const std::function<void()>& step);

// Records the save in DBHistory: the rows of the newest recorded catalogue
// version get the save's time and the program version when that version is
// the catalogue's (compared without regard to case), otherwise a row of the
// catalogue's version is added. Every version text is bound. 0, or 1 when the
// statement failed (which only the SQL log sees).
int RecordSaveHistory(sqlite3* user, const CString& catalogueVersion, const CString& recordedVersion,
                      const CString& programVersion);

}  // namespace configdb
