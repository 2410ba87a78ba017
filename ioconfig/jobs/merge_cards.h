#pragma once
// The cards of a merged unit: the reference unit says how the cards were
// planned (types, names, I/Os), the subsidiary which are fitted and where.
// The positions of the two are paired (swaps and moves recognised), the
// catalogue's partner-card variants applied, the resulting cards inserted
// and recorded for the copy of their I/Os (MergeSession::CopyRecordedCards),
// and one report row written per position.
#include <array>

#include "platform/cstring.h"

namespace ioconfig {

class MergeSession;

constexpr int kMergeCardPositions = 10;  // card numbers 0 to 9; others take no part

struct CardSlot {
  int cardId = 0;
  int unitId = 0;       // 0: the slot is free
  int cardNumber = -1;  // -1: no card
  CString cardType;
  CString description;  // in the result table: the position's report comment
  CString version;
  int partner = -1;
  bool versionChanged = false;
};
using CardTable = std::array<CardSlot, kMergeCardPositions>;

// Reads the unit's cards by card number (-1 loads nothing); highest card number + 1, 0 for none.
int LoadUnitCards(MergeSession& session, int unitId, CardTable& table);
int HighestCardNumber(const CardTable& table);
bool HasCardGap(const CardTable& table, int count);
CString CardTypeCell(const CardTable& table, int count, int position);
void AppendCardRows(const CardTable& ref, const CardTable& sub, const CardTable& res, int refCount, int subCount,
                    int resCount, CString& text);

// Pairs the positions and writes the result comments (see the partner codes
// in merge_cards.cpp). A reference card takes at most one partner.
void MatchCards(MergeSession& session, CardTable& ref, CardTable& sub, CardTable& res);

// The merged unit's cards: refUnitId or subUnitId may be -1. Appends the
// card rows to `text`, sets *cardsChanged when the cards differ (never
// clears it). Failed statements, counted.
int ReconcileCards(MergeSession& session, int refUnitId, int subUnitId, int newUnitId, CString& text, bool isHost,
                   bool& cardsChanged);

}  // namespace ioconfig
