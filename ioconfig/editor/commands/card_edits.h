#pragma once
// The working-copy side of the card commands: which catalogue cards a unit
// may take (with the partner card some of them need), the free and the
// preferred slots, adding a card (and its partner) under the unit's memory
// limit, moving a card to another slot, and deleting a card with the cards
// that depend on it. `db` is the current user connection (catalogue
// attached as SysDB), `catalogue` the catalogue connection; types, versions
// and firmware names are bound. Each change runs as one transaction.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

struct UnitCard {
  int cardId = 0;
  int number = 0;
  CString type;
  CString version;
};
// The unit's cards in the working copy, by card number.
std::vector<UnitCard> ReadUnitCards(sqlite3* db, int unitId);
// The type of the unit's platform (card 1); "" when it has none.
CString UnitPlatform(const std::vector<UnitCard>& cards);
// Cards in slots 2 and up.
int CountExpansion(const std::vector<UnitCard>& cards);

// A card the unit may take: "758 = 2 x DI, 2 x DO (MAX 3) with 815" offers
// the card with the partner it still needs.
struct CardCandidate {
  CString choice;
  CString type;
  CString version;
  CString partnerType;     // "" when no partner is to be added
  CString partnerVersion;
};
// At most 20, in the catalogue's order: newest firmware first. A card that
// needs a partner is offered while two slots are free; others while the
// unit has fewer than its maximum of them and a slot is free. Once the unit
// carries a card that a type partners with, that type is offered only in
// its partnered variants.
std::vector<CardCandidate> NewCardCandidates(sqlite3* db, sqlite3* catalogue, int unitId);

// "2", "3 (Preferred)", ...: the slots 2..5 that no card of the unit uses and
// `taken` is not, marked where the catalogue prefers them for the card type
// on the platform.
std::vector<CString> SlotChoices(sqlite3* catalogue, const std::vector<UnitCard>& cards, const CString& cardType,
                                 const CString& platformType, int taken = 0);

struct NewCardSpec {
  int unitId = 0;
  CString platformType;
  CString type;
  CString version;
  int slot = 0;
  CString partnerType;  // "" none
  CString partnerVersion;
  int partnerSlot = 0;
};
enum class CardAddResult { kAdded, kOverMemory, kFailed };
// The card (and its partner, with the next card id) with their physical
// I/Os; cards that partner with it are brought to the version that fits. A
// unit that would need more than its memory limit is left as it was.
CardAddResult AddCardRows(sqlite3* db, sqlite3* catalogue, const NewCardSpec& spec);

// The card moves to `slot`; a card already there takes the moved card's
// old slot. The error count (0 done).
int MoveCardRow(sqlite3* db, int unitId, int cardId, int slot);

// The first card type that partners with this one; "" when none.
CString DependentCardType(sqlite3* catalogue, const CString& cardType);
// "IO Number 2, Pump\r\n" for every I/O of the working copy with a parameter
// that targets an I/O of the unit's card.
CString CardTargetLines(sqlite3* db, int unitId, int cardId);
// The card (never card 0) and every card of the dependent type on the unit,
// with their I/Os, the targets that pointed at them and the mappings of
// their parameters. The error count (0 done; reported otherwise).
int DeleteCardRows(sqlite3* db, sqlite3* catalogue, int unitId, int cardId, const CString& dependentType);

}  // namespace ioconfig
