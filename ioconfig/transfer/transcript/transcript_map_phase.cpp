// The transcript import's map listing phase (transcript_map_phase.h).
#include "ioconfig/transfer/transcript/transcript_map_phase.h"

#include "ioconfig/addressing/table_names.h"

namespace ioconfig {

namespace {

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again. For example, "IVC" becoming "IVC MUX" stops after one pass. An empty `from`
// would match at every position, hence the guard.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size())) {
    text.replace(p, from.size(), to);
  }
}

// Elgal addresses carry the point type in their top bits: DI, DO, AI, AO.
constexpr const char* kElgalTypes[] = {"DI", "DO", "AI", "AO"};

}  // namespace

// Tracing bus "MODBUS" with short word "MB": the name "MB IN 12" becomes "MODBUS IN 12", then
// "MODBUS INPUT  12". The three characters before "PUT" are " IN", so `output` is false. The
// number after "PUT" skips the blanks and gives n = 11.
bool NormaliseMapAddress(const std::string& busType, const std::string& shortWord, std::string& name, int& n,
                         bool& output) {
  if (busType.starts_with("IVC")) {
    ReplaceAll(name, "IVC", busType);
  } else {
    ReplaceAll(name, shortWord, busType);
  }
  name = Upper(name);
  // Names that already spell "INPUT" or "OUTPUT" are left alone, so " IN" inside " INPUT" is not
  // expanded a second time.
  if (name.find("PUT") == std::string::npos) {
    ReplaceAll(name, " IN", " INPUT ");
    ReplaceAll(name, " OUT", " OUTPUT ");
  }
  const std::size_t p = name.find("PUT");
  // Three characters before "PUT" are needed for the direction test. " IN" and "OUT" are the only
  // matches: the P of "OUTPUT" lies three places after the O.
  if (p == std::string::npos || p < 3) return false;
  n = IntAt(name, p + 3) - 1;
  output = name.substr(p - 3, 3) == "OUT";
  return true;
}

void TranscriptMapPhase::Run() {
  ImportState& s = c_.state;
  c_.owner.SetJobStatus("Loading map settings......");
  std::string shortWord = c_.sql.CatalogueText("SELECT MapAbbrev FROM BusTypes WHERE BUSType = ?", {s.busType});
  // Without a catalogue abbreviation, the bus type itself is what gets replaced in the names.
  if (shortWord.empty()) shortWord = s.busType;
  c_.reader.Rewind();
  int skipped = 0;
  const bool found = c_.reader.FindSection("show map", true, &skipped);
  // Every line passed over before the section still counts one progress step.
  for (int i = 0; i < skipped; ++i) c_.owner.StepProgress();
  if (found) {
    int lastUnitMarked = 0;
    std::string line;
    while (c_.reader.NextInSection(line)) {
      // Only lines mentioning "I/O" are map entries; all other lines of the section are ignored.
      if (line.find("I/O") != std::string::npos) MapLine(line, lastUnitMarked, shortWord);
    }
  }
  // This runs after all lines because MapLine sets the playback flag whenever any mapped line had
  // a playback slot.
  if (s.playback) c_.sql.Exec("UPDATE TempSystems SET Playback = 1 WHERE SystemID = " + Num(s.systemId));
}

// The playback suffix is cut off before the fixed columns are read. The columns are: ESN at 5 to
// 20, card at 26, I/O at 28, and the address name from 33 onward.
void TranscriptMapPhase::MapLine(std::string line, int& lastUnitMarked, const std::string& shortWord) {
  ImportState& s = c_.state;
  int playbackSlot = 0;
  const std::size_t playback = line.find("playback");
  if (playback != std::string::npos && playback > 0) {
    playbackSlot = IntAt(line, playback + 8);
    line = TrimRightBlanks(line.substr(0, playback));
  }
  const std::string esn = Slice(line, 5, 16);
  const std::string card = Slice(line, 26, 1);
  const std::string io = Slice(line, 28, 1);
  // Card and I/O numbers go into the statements as numbers: digits only.
  if (!AllDigits(card) || !AllDigits(io)) return;
  const int unit = c_.sql.Int("SELECT UnitID FROM TempBaseUnit WHERE ESN = ? AND SystemID = " + Num(s.systemId), {esn});
  if (unit == 0) return;
  // Only the 'value' or 'desired' parameter of the I/O is mapped here; an I/O without one is
  // skipped entirely.
  const int parameter = c_.sql.Int("SELECT IOParamID FROM IOParams_View WHERE UnitID = " + Num(unit) +
                                   " AND CardNumber = " + card + " AND IONumber = " + io +
                                   " AND (Paramname = 'value' OR Paramname = 'desired')");
  if (parameter == 0) return;
  // A unit is marked as mapped once per run of consecutive lines for it. Marking it again later
  // leaves the same flags, since OR is idempotent.
  if (unit != lastUnitMarked) {
    lastUnitMarked = unit;
    const int old = c_.sql.Int("SELECT CreatedBy FROM TempBaseUnit WHERE UnitID = " + Num(unit));
    c_.sql.Exec("UPDATE TempBaseUnit SET CreatedBy = " + Num(old | kByMapping) + " WHERE UnitID = " + Num(unit));
  }
  std::string name = Slice(line, 33);
  int n = 0;
  bool output = false;
  if (!NormaliseMapAddress(s.busType, shortWord, name, n, output)) return;
  MapRow(parameter, name, n, output);
  // These three buses get no count row; MapRow handles them completely.
  if (s.busType != "IVC MUX" && s.busType != "ELGAL" && s.busType != "MODBUS") MapCount(unit, card, io, n, output);
  // The playback row is keyed by the I/O's IOID rather than by the parameter.
  if (playbackSlot != 0) {
    s.playback = true;
    const int ioId = c_.sql.Int("SELECT IOID FROM TempIOParams WHERE IOParamID = " + Num(parameter));
    c_.sql.Exec("INSERT INTO TempPlayback (IOID, ADDR) VALUES (" + Num(ioId) + ", " + Num(playbackSlot) + ")");
  }
}

// IVC MUX and ELGAL addresses are rebuilt from n. Other buses are placed either at a native
// address or by name in the bus's address list. A name that matches nothing inserts no row,
// because the INSERT's SELECT returns no rows.
void TranscriptMapPhase::MapRow(int parameter, std::string name, int n, bool output) {
  ImportState& s = c_.state;
  const std::string param = Num(parameter);
  if (s.busType == "IVC MUX") {
    if (n < 0) return;
    // The address is split into blocks of 256: n = 300 gives "IVC 2 INPUT 45".
    name = "IVC " + Num(n / 256 + 1) + " " + (output ? "OUT" : "IN") + "PUT " + Num(n % 256 + 1);
    c_.sql.Exec("INSERT INTO TempIVC_MUXMap (IOParamID, Access, Channel, ADDR) SELECT " + param +
                    ", Access, Channel, Address FROM IVC_MUXAddrList WHERE upper(Name) = ?",
                {name});
    return;
  }
  if (s.busType == "ELGAL") {
    // Address 0 and addresses past the four point types name no point.
    if (n < 0 || (n >> 14) > 3) return;
    // For ELGAL, bits 14 and up give the point type, bits 11 to 13 the card class, bits 8 to 10
    // the slot minus one, and the low 8 bits the point. For card class 3, the point splits further
    // into group point>>2 and point point&3. Tracing n = 23049: type DO, class 3, slot 3, point 9,
    // which becomes group 2, point 1. This is stored as Unit 3, ADDR 2.
    const int cardClass = (n >> 11) & 7;
    const int slot = ((n >> 8) & 7) + 1;
    int point = n & 255;
    int group = 0;
    if (cardClass == 3) {
      group = point >> 2;
      point &= 3;
    }
    const int cardId = c_.sql.Int("SELECT CardID FROM TempELGALCards WHERE SystemID = " + Num(s.systemId) +
                                  " AND Slot = " + Num(slot));
    // With no ELGAL card in that slot for this system, the address is dropped.
    if (cardId == 0) return;
    c_.sql.Exec("INSERT INTO TempELGALMap (IOParamID, Access, CardID, IOType, Unit, ADDR) VALUES (" + param + ", '" +
                (output ? "W" : "R") + "', " + Num(cardId) + ", '" + kElgalTypes[n >> 14] + "', " + Num(group + 1) +
                ", " + Num(point + 1) + ")");
    return;
  }
  const std::string map = MapTable(s.busType.c_str()).str();
  const std::string list = AddrListTable(s.busType.c_str()).str();
  if (map.empty()) return;
  if (s.busType == "MODBUS") {
    std::string folded;
    // Each pair of blanks becomes one blank, undoing the doubled blank that " INPUT " leaves in
    // NormaliseMapAddress. After this, MODBUS inputs are looked up by name like outputs.
    for (std::size_t i = 0; i < name.size(); ++i) {
      folded += name[i];
      if (name[i] == ' ' && i + 1 < name.size() && name[i + 1] == ' ') ++i;
    }
    name = folded;
  } else if (!output) {
    // Inputs on other buses go straight to a fixed offset from n, without any name lookup. A
    // SELECT without FROM yields exactly one row.
    c_.sql.Exec("INSERT INTO " + map + " (IOParamID, Access, ADDR) SELECT " + param + ", 'R', " + Num(n + 12561LL) +
                " LIMIT 1");
    return;
  }
  if (list.empty()) return;
  c_.sql.Exec("INSERT INTO " + map + " (IOParamID, Access, ADDR) SELECT " + param + ", Access, Address FROM " + list +
                  " WHERE upper(Name) = ? LIMIT 1",
              {name});
}

// The I/O's 'count' or 'actual' parameter is read-mapped at n plus 10001 for outputs or 50001 for
// inputs. The addition is done in long long so that it cannot overflow int.
void TranscriptMapPhase::MapCount(int unit, const std::string& card, const std::string& io, int n, bool output) {
  const int count = c_.sql.Int("SELECT IOParamID FROM IOParams_View WHERE UnitID = " + Num(unit) +
                               " AND CardNumber = " + card + " AND IONumber = " + io +
                               " AND (Paramname = 'count' OR Paramname = 'actual')");
  if (count == 0) return;
  const std::string map = MapTable(c_.state.busType.c_str()).str();
  if (map.empty()) return;
  c_.sql.Exec("INSERT INTO " + map + " (IOParamID, Access, ADDR) SELECT " + Num(count) + ", 'R', " +
              Num(static_cast<long long>(n) + (output ? 10001 : 50001)) + " LIMIT 1");
}

}  // namespace ioconfig
