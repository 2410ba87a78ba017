#pragma once
// The small rules and lookups the structural edits and the context menu
// share: reading card labels and platform choices, the catalogue gates of a
// card (virtual I/Os, scripts, serial arrays), whether an I/O is physical,
// and what kind of unit a unit is. Plain functions over the working copy
// (`db`, the current user connection with the catalogue attached as SysDB)
// and the catalogue connection; every text read from a label or a dialog is
// bound.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// A card label "753 Card 2" (card 0 followed by " Firmware ...") or a choice
// text "753 (Radio remote with IO)": the type and the rest ("2", or the
// description); a choice without " (" gives the whole text as the type.
struct CardLabelParts {
  CString type;
  CString rest;
};
CardLabelParts ParseCardLabel(const CString& label);

// The text inside the first "(" of a choice and its closing ")".
CString LabelDescription(const CString& choice);

// "TavixRemote v2.80 Released 12-04-2012": the name before " v" and the
// version between " v" and " Released " ("" without " Released ").
struct FirmwareChoice {
  CString name;
  CString version;
};
FirmwareChoice SplitFirmwareChoice(const CString& choice);

// The expansion cards among a unit item's child labels (neither card 0 nor
// card 1), with their types as an SQL list "('758' ,'771' )" when asked for.
int CountExpansionCards(const std::vector<CString>& childLabels, CString* typeList = nullptr);

// MaxCards of the platform type; 0 when the catalogue has none.
int PlatformMaxCards(sqlite3* catalogue, const CString& platformType);
// CardNumber of the working copy's card; -1 when there is none.
int CardNumberOfId(sqlite3* db, int cardId);

// The gates of a card item, given its unit and label: 1 allowed, 0 not.
int VirtualIOSupport(sqlite3* db, sqlite3* catalogue, int unitId, const CString& cardLabel);
int ScriptSupport(sqlite3* db, sqlite3* catalogue, int unitId, const CString& cardLabel);
int SerArraySupport(sqlite3* catalogue, const CString& cardLabel);
// True when the catalogue marks the I/O's type and version physical.
bool IsPhysicalIO(sqlite3* db, sqlite3* catalogue, int ioId);
// The head ("BLOCK_" version) of the serial array the I/O belongs to; 0 when none.
int SerialArrayHeadIOId(sqlite3* db, int ioId);

// Units: the base is the unit whose platform is a catalogue base platform.
bool IsBaseUnit(sqlite3* db, int unitId);
bool IsTemplateUnit(sqlite3* db, int unitId);
bool UnitExists(sqlite3* db, const CString& unitType, const CString& esn, int systemId);

// A two-wire id as typed: an integer 1..255 (the ids the new-unit dialog
// offers); false for anything else, "-" and blanks included.
bool ParseTwoWireId(const CString& text, int& id);

}  // namespace ioconfig
