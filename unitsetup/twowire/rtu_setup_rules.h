#pragma once
// The rules of the two-wire RTU setup: which ids an RTUx8 occupies, which
// output boxes a configuration word ticks, what "&Update" refuses and the
// words it sends. An RTUx8 takes RTU ids in steps of two, bit k of its
// in-use mask standing for RTU id + 2k and its outputs 2k+1 and 2k+2.
#include <optional>
#include <string>
#include <vector>

namespace unitsetup {

inline constexpr int kRtuOutputBoxes = 16;
inline constexpr int kHighestRtuId = 127;

// The unit as the setup sees it.
struct RtuSetupUnit {
  bool rtuX8 = false;
  int rtuId = 0;
  int preempt = 0;
  int idsInUse = 1;
  int idsFitted = 1;
  int inUseMask = 1;
  int fittedMask = 0;
  std::string versionText;
};

// Open-circuit detection: from "v3.11" on an RTUx8, from "v1.60" on a
// plain RTU.
bool HasOpenCircuitFeature(const RtuSetupUnit& unit);

// The text beside "Num IDs to use": " (Uses IDs  10,12)", or why not.
std::string UsedIdsLabel(int rtuId, int count, int idsFitted, int inUseMask);

// The lowest `count` set bits of the fitted mask.
int LowestSetBits(int fittedMask, int count);

// Rows of output boxes shown: the highest in-use id's row plus one with the
// feature, none without it.
int OutputRows(bool openCircuit, int inUseMask);

// The bit of output box n in the unit's configuration word.
unsigned OutputBit(bool rtuX8, int box);

// The configuration word of a "cfg" reply line (four hexadecimal digits
// after the first ',' following "Cfg:" on an RTUx8, byte-swapped; right after
// "Cf:" on a plain RTU); none when the line holds no such word.
std::optional<unsigned> ParseOpenCircuitWord(const std::string& line, bool rtuX8);

// Box n is ticked when its row's id is in use and its bit is clear.
std::vector<bool> TickedOutputs(unsigned word, bool rtuX8, int inUseMask);

// The words "&Update" sends: the ticked outputs of rows in use, and every
// other output of the rows shown.
struct OutputWords {
  unsigned ticked = 0;
  unsigned unticked = 0;
};
OutputWords OutputWordsOf(const std::vector<bool>& ticked, bool rtuX8, int inUseMask);

// Why "&Update" refuses the entries, with the box's caption; none when they
// may be sent.
struct RtuEntryRefusal {
  std::string text;
  std::string caption;
};
std::optional<RtuEntryRefusal> CheckRtuEntries(const RtuSetupUnit& unit, const std::string& idText,
                                               const std::string& countText, int inUseMask);

}  // namespace unitsetup
