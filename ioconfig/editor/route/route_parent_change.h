#pragma once
// The change of parent as plain code: the candidates a move may go to (no
// moved unit and nothing below one), and the move itself as one transaction
// of the working copy that says what to ask once the units moved and then
// keeps or undoes everything on the answer.
#include <memory>
#include <string>
#include <vector>

#include "configdb/statements/nested_transaction.h"

struct sqlite3;

namespace ioconfig {

enum class SafSort { kEsn, kName };

struct SafCandidate {
  std::string esn;
  std::string label;  // "Unit " + ESN + four spaces + Description
};
// The system's store-and-forward units (CanBeSAF; neither base nor host)
// other than excludeEsn, sorted by ESN or by name, without the units whose
// ESNs are in `moving` and every unit below them.
std::vector<SafCandidate> ListSafUnits(sqlite3* db, int systemId, const std::string& excludeEsn, SafSort sort,
                                       const std::vector<std::string>& moving);

// What the move needs asked before it can be kept.
enum class ParentChangeAsk {
  kNothing,             // fits the selected cycle: keep it
  kRaiseCycle,          // "Route Cycle is too small": Yes keeps it with the cycle raised
  kInsufficientRaise,   // the table cannot be evaluated, a cycle would do: Yes raises
  kInsufficientAbort,   // the table cannot be evaluated and no cycle fits: undone
  kTooLarge,            // no cycle of at most 32 s fits: undone
  kFailed,              // a statement failed: undone
};

struct ParentChangeBox {
  std::string text;
  std::string caption;
  bool question = false;  // Yes and No
  bool error = false;     // the error icon, else question or information
};
// The message of each ask; empty text for kNothing.
ParentChangeBox ParentChangeMessage(ParentChangeAsk ask);

class ParentChange {
public:
  ParentChange(sqlite3* db, sqlite3* catalogue, int systemId);
  ~ParentChange();  // undoes a change neither kept nor undone
  ParentChange(const ParentChange&) = delete;
  ParentChange& operator=(const ParentChange&) = delete;

  // Begins the transaction and moves each unit (never to itself) to the new
  // parent, its route group cleared; then evaluates the route at the cycle
  // the cycle combo shows (2 for "Select cycle"). A failed statement undoes
  // everything at once and answers kFailed.
  ParentChangeAsk Move(const std::vector<std::string>& esns, int newParentId, const std::string& newParentEsn,
                       int selectedCycle);
  // Keeps the move, with the stored cycle raised to the smallest that works
  // (never lowered; the row made when there is none) when raiseCycle; the
  // system is marked modified. False when a statement failed: undone.
  bool Keep(bool raiseCycle);
  void Undo();
  int MinimumCycle() const { return minimum_; }
  int RaisedCycle() const { return raised_; }

private:
  sqlite3* db_;
  sqlite3* catalogue_;
  int systemId_;
  std::unique_ptr<configdb::NestedTransaction> change_;
  int minimum_ = 0;
  int raised_ = 0;
};

}  // namespace ioconfig
