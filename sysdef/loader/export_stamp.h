#pragma once
// The "Exported:" stamps a load's files carry, compared with each other and
// with this program's version text: a system written by another version of
// the program is offered an upgrade. Program-wide, because the host's
// capture information is checked against the same rule.
#include <string>
#include <string_view>

namespace sysdef {

// Export stamp states.
enum ExportStampState : int {
  kNoStampSeen = 0,
  kStampIsOurs = 1,       // the stamps equal this program's version text
  kStampDiffers = 2,      // the first stamp differs from it
  kStampsDisagree = 4,    // a later stamp differs from the first
};
constexpr int kEmptyStamp = 3;

// This program's version text as the stamps give it, with the build tag
// when there is one: the text the configuration-file writer stores.
std::string ProgramStampText();

// Null `text` forgets the remembered stamp and the state (0). Otherwise,
// with line ends removed: an empty text gives 3 and changes nothing. With
// `remember`, a stamp differing from the one already remembered makes the
// state 4 and returns it; a first stamp is remembered, and its comparison
// with the program's text (1 equal, 2 not) becomes the state. Without
// `remember`, only that comparison is returned.
int CheckExportStamp(const char* text, bool remember);
int ExportStampStateNow();
// The first stamp of the load; "" when none was seen.
std::string RememberedExportStamp();

// "yyyymmdd_hhmmss" moved by `seconds`; "20200202_120000" when the stamp
// cannot be read or the result is no valid time.
std::string ShiftStamp(const std::string& stamp, long long seconds);

}  // namespace sysdef
