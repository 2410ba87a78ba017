// The transcript import's field-bus settings phase (transcript_bus_phase.h).
#include "ioconfig/transfer/transcript/transcript_bus_phase.h"

#include "configdb/workingcopy/model_ids.h"
#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/buses/fixed_map_entries.h"

namespace ioconfig {

namespace {

constexpr unsigned kTrace = 49200;

const char* SectionCommand(char bus) {
  switch (bus) {
    case 'E': return "elgal card list";
    case 'P': return "show date";
    case 'M': return "mbs show";
    default: return "ivc show";
  }
}

}  // namespace

void TranscriptBusPhase::ReadBusSection() {
  const std::string& bus = c_.state.busType;
  // Only the first letter of the bus type picks the section; an empty type falls through to the
  // "ivc show" default.
  const char kind = bus.empty() ? '\0' : bus[0];
  const char* command = SectionCommand(kind);
  c_.reader.Rewind();
  std::string line;
  bool open = false;
  while (c_.reader.Next(line)) {
    // The first line that holds the command but not "show esn" opens the section. Without such a
    // line nothing more is read.
    if (line.find(command) != std::string::npos && line.find("show esn") == std::string::npos) {
      open = true;
      break;
    }
  }
  if (!open) return;
  while (c_.reader.NextInSection(line)) {
    if (kind == 'E') {
      const std::size_t p = line.find("card ");
      if (p != std::string::npos) AddElgalCard(line, p);
      continue;
    }
    // For 'P' the section is only located; none of its lines are read.
    if (kind == 'P') continue;
    if (kind != 'M') {
      const std::size_t mux = line.find("mux=");
      // Except in the 'M' case, a line whose text after "mux=" is exactly "on" is skipped before
      // the error report check.
      if (mux != std::string::npos && line.substr(mux + 4) == "on") continue;
    }
    const std::size_t p = line.find("error_report=");
    // 13 is the length of "error_report=". A later line overrides an earlier one.
    if (p != std::string::npos) c_.state.errorReportAddress = IntAt(line, p + 13);
  }
  // The point list is rebuilt through the scratch connection, which cannot
  // write the user database while the import's transaction holds it: the
  // driver builds it once the import is committed.
  if (kind == 'E' && c_.reader.EndedByOk()) c_.state.elgalListDue = true;
}

void TranscriptBusPhase::AddElgalCard(const std::string& line, std::size_t p) {
  // The slot number sits 5 after "card " and is stored plus one, and the type name starts 7 after
  // it. So "card 3 XYZ" gives slot 4 and type "XYZ".
  const int slot = IntAt(line, p + 5) + 1;
  const std::string text = Slice(line, p + 7);
  configdb::SqlRows kinds(c_.sql.Catalogue(), "SELECT CardType FROM ELGALCard", kTrace + 1);
  while (kinds.Next()) {
    const CString type = kinds.Text(0);
    // The first catalogue type that equals the text, ignoring case, is inserted under an id one
    // past MaxElgalCardId. With no match, nothing is added.
    if (!type.EqualsNoCase(text.c_str())) continue;
    const int cardId = configdb::MaxElgalCardId(c_.sql.User()) + 1;
    c_.sql.Exec("INSERT INTO TempELGALCards (SystemID, CardID, Slot, CardType) VALUES (" + Num(c_.state.systemId) +
                    ", " + Num(cardId) + ", " + Num(slot) + ", ?)",
                {type});
    return;
  }
}

void TranscriptBusPhase::ReadParallelCards() {
  c_.reader.Rewind();
  std::string line;
  while (c_.reader.FindSection("show ps cards", true)) {
    while (c_.reader.NextInSection(line)) {
      // Every "show ps cards" section is scanned. One line containing both "Cards " and "788" is
      // enough, and playback is never cleared here.
      if (line.find("Cards ") != std::string::npos && line.find("788") != std::string::npos) c_.state.playback = true;
    }
  }
}

void TranscriptBusPhase::MapFixedParams() {
  constexpr int kV1CompatMode = 1;
  MapFixedBlockParams(c_.sql.User(), c_.state.systemId, kV1CompatMode, kV1CompatMode);
  // The error parameter is mapped only when ReadBusSection found a non-zero address.
  if (c_.state.errorReportAddress != 0) MapAnyErrorParam(c_.sql.User(), c_.state.systemId, c_.state.errorReportAddress);
}

}  // namespace ioconfig
