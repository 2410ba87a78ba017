#pragma once
// Cards from the host's capture list and card list: each line names a unit
// by its ESN and the type codes of its cards. The unit is marked, made when
// no earlier phase made it, given its kind from its platform, and gets its
// base, platform and expansion cards with their physical I/Os; expansion
// cards only where the catalogue's card rules accept them.
#include <string>
#include <vector>

#include "ioconfig/transfer/transcript/transcript_import_state.h"

namespace ioconfig {

// The version of the first expansion card of type `code` that the unit's
// platform and firmware accept and whose partner card is absent or one of
// `partners`; "" when there is none.
std::string ImportCardVersion(sqlite3* user, sqlite3* catalogue, int unitId, const std::string& platform,
                              const std::string& code, const std::vector<std::string>& partners);

class TranscriptCardPhase {
public:
  explicit TranscriptCardPhase(ImportContext& context) : c_(context) {}
  void Run();

  struct CardLine {
    std::string esn;
    std::string model;
    std::string platform;
    std::string codes[4];  // card numbers 2 to 5
    int unitNumber = -1;
  };

private:
  void TakeLine(const CardLine& line, int createdBy);
  void AddExpansionCards(int unit, const CardLine& line);
  ImportContext& c_;
};

// The fields of a capture line and of a card-list line; false when the
// line is not one.
bool ReadCaptureLine(const std::string& line, TranscriptCardPhase::CardLine& out);
bool ReadCardListLine(const std::string& line, TranscriptCardPhase::CardLine& out);

}  // namespace ioconfig
