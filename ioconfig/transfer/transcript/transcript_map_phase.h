#pragma once
// The host's map listing: for every mapped I/O the unit (by ESN), the card
// and I/O number and the bus address in the host's own wording. Each line
// becomes a map row of the system's bus, found by name in the bus's address
// list or placed at a native address, and playback slots become playback
// rows.
#include <string>

#include "ioconfig/transfer/transcript/transcript_import_state.h"

namespace ioconfig {

// The address name made comparable with the address lists: the bus named as
// the catalogue names it, upper case, "INPUT"/"OUTPUT" spelt out. `n` gets
// the address (0-based) and `output` its direction; false when the name has
// no usable "PUT".
bool NormaliseMapAddress(const std::string& busType, const std::string& shortWord, std::string& name, int& n,
                         bool& output);

class TranscriptMapPhase {
public:
  explicit TranscriptMapPhase(ImportContext& context) : c_(context) {}
  void Run();

private:
  void MapLine(std::string line, int& lastUnitMarked, const std::string& shortWord);
  void MapRow(int parameter, std::string name, int n, bool output);
  void MapCount(int unit, const std::string& card, const std::string& io, int n, bool output);
  ImportContext& c_;
};

}  // namespace ioconfig
