#pragma once
// The I/Os, parameters and mappings a merge carries over: a card's I/Os and
// their parameters are copied onto a card of the merged system with new
// ids; copies from the reference are recorded in the remap tables
// MemDB.LINK_IOID and MemDB.LINK_IOParamID, so that the reference's bus
// mappings, Elgal cards, direct links and playback follow them at the end.
// Copies from the subsidiary arrive unmapped.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// A new card of the merged system and the source card whose I/Os it takes:
// the reference's (recorded in the remap tables) or the subsidiary's.
struct CardCopy {
  int srcUnitId = 0;
  int srcCardId = 0;
  bool fromReference = false;
  int newUnitId = 0;
  int newCardId = 0;
  // The new card's variant, when it differs from the source card's: the
  // I/Os it does not have go, with their parameters.
  bool variantChanged = false;
  CString type;
  CString version;
};

// One merge's connections, its failed-statement count and its id counters.
// The counters start from the working copy's highest ids once, inside the
// merge's transaction, and run on: nothing else writes meanwhile, and asking
// MAX() of an unindexed table for every copied row made large merges slow.
class MergeSession {
public:
  MergeSession(sqlite3* db, sqlite3* catalogue);

  sqlite3* Db() const { return db_; }
  sqlite3* Catalogue() const { return catalogue_; }
  int Errors() const { return errors_; }
  void AddErrors(int count) { errors_ += count; }
  // Runs a counted statement with bound values; true when it ran.
  bool Exec(const char* sql, const std::vector<CString>& params = {});

  // Read once the transaction has begun.
  void StartIds();
  int NextUnitId() { return ++unit_; }
  int NextCardId() { return ++card_; }
  int NextIoId() { return ++io_; }
  int NextIoParamId() { return ++param_; }

  // Records that a new card takes the I/Os of a source card; nothing is
  // copied yet. Cards are recorded in the order their ids were given.
  // Failed statements, counted.
  int RecordCard(const CardCopy& copy);
  // Copies the I/Os and parameters of every recorded card with one
  // statement per table, adds the physical I/Os each new card's type has
  // and its source did not bring, and takes from each card whose variant
  // changed the I/Os that variant lacks. Ids follow the counters in the
  // recorded order: a card's copied I/Os in the source's order, then its
  // added ones by number; an I/O's parameters by name, or for an added I/O
  // in catalogue order. Uses the scratch tables MemDB.MERGE_Cards,
  // MemDB.MERGE_CardIO and MemDB.MERGE_CardParam. Failed statements, counted.
  int CopyRecordedCards();
  // The reference's bus mappings (channel kept on IVC MUX), Elgal cards and
  // maps, and direct links, for the parameters copied from it. A direct
  // link whose target was not copied is left out.
  int MergeMappings(int mergedId, int referenceId, const CString& busType);

private:
  sqlite3* db_;
  sqlite3* catalogue_;
  int errors_ = 0;
  int unit_ = 0;
  int card_ = 0;
  int io_ = 0;
  int param_ = 0;
};

}  // namespace ioconfig
