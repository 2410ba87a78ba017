#pragma once
// The host's unit listing: creates the units no earlier phase made, with
// their base and platform cards and physical I/Os, updates the kind and
// firmware of those that exist, and for a v3 transcript takes each unit's
// parent from its via number. When units are added to an existing system,
// each first passes the editor's add-unit check.
#include <string>

#include "ioconfig/transfer/transcript/transcript_import_state.h"

namespace ioconfig {

// The kind of a listed unit, from its line and its firmware field.
struct ListedUnitKind {
  std::string platform;  // "" when the firmware names none
  std::string firmwareName;
  int scriptSupport = 0;
  int canBeSaf = 0;
  std::string firmwareVersion;
};
ListedUnitKind ListedKindOf(bool baseLine, const std::string& firmwareField);

class TranscriptListingPhase {
public:
  explicit TranscriptListingPhase(ImportContext& context) : c_(context) {}
  // False when an add-unit check stopped the import (its message shown).
  bool Run();

private:
  bool ListUnit(const std::string& line);
  // The add-unit checks; false when one refuses the unit. May append "x" to
  // the description and may insert the system's base unit.
  bool PassAddUnitChecks(const std::string& esn, const std::string& model, std::string& description, int& baseUnitId);
  int CreateUnit(const std::string& line, const ListedUnitKind& kind, const std::string& esn, const std::string& model,
                 const std::string& description, int baseUnitId);
  // Card 0 and, with a platform, the platform card, with their physical I/Os.
  void AddUnitCards(int unit, const std::string& model, const std::string& description, const std::string& platform);
  ImportContext& c_;
};

}  // namespace ioconfig
