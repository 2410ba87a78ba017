// The hailer and Arec events of "show hailers fresh": their times, the
// event list and the history files. Every field is read through
// line_fields.h: a line too short for a field is no event of that form.
// History file names are made safe and kept inside Tavix_Systems; each line
// is appended with the file opened and closed around it, so none stays open.
#include <cstdio>

#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/common/line_fields.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/model/system_compiler.h"

namespace monitor {

namespace {

// Events stamped an hour (3600 s) or more before now are kept out of the event list by addEvent,
// though they still reach the history files.
constexpr std::time_t kEventWindow = 3600;

// "2026-12-13 10:00:00", the stamp of the history files' lines.
std::string Stamp(std::time_t when) {
  // The stamp is in local time; the 19 characters of the format fit in the 32-byte buffer.
  const std::tm tm = platform::LocalTime(when);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// For a 16-character ESN this keeps characters 11 to 15; a shorter text is returned whole.
std::string LastFive(const std::string& esn) { return esn.size() >= 5 ? esn.substr(esn.size() - 5) : esn; }

// Nothing is written unless the file reports itself open, and a failed append is ignored, so a
// history file that could not be opened costs each event nothing.
void Append(const DcpHistoryFile& file, const std::string& line) {
  if (file.Open()) (void)platform::AppendToFile(file.path, line, false);
}

}  // namespace

// The path is cleared first and set only after the header line is written, so any failure leaves
// the file unopened. For name "Arec" and system "Plant" the file is
// Tavix_Systems/Plant/Reports/Arecs/Arec_History_Plant.txt under the program folder.
bool DcpMonitorEngine::OpenHistoryFile(const std::string& name, DcpHistoryFile& file) {
  file.path.clear();
  // A name that is empty or a single space counts as no name.
  const bool named = !systemName.empty() && systemName != " ";
  // The system's name comes from outside: made safe, and joined so that it
  // cannot lead out of the systems folder.
  const std::string system = named ? platform::MakeFileNameSafe(systemName) : "UnknownSystems";
  const std::string relative = platform::JoinInside("Tavix_Systems", system + "/Reports/" + name + "s");
  if (relative.empty() || !sysdef::SystemCompiler::MakeFolderPath(relative)) return false;
  const std::string folder = platform::JoinInside(platform::ProgramFolder(), relative);
  const std::string path = folder.empty() ? "" : platform::JoinInside(folder, name + "_History_" + system + ".txt");
  if (path.empty()) return false;
  // The header shows the system's own name when there is one, and it is appended on every open, so
  // the file gains one header each time.
  const std::string header = name + " Reports for System: " + (named ? systemName : system) + " " + systemVersion + "\r\n";
  if (!platform::AppendToFile(path, header, false)) return false;
  file.path = path;
  return true;
}

// Events are joined with newlines and no trailing one; an empty list gives an empty string.
std::string DcpMonitorEngine::EventList() const {
  std::string text;
  for (const DcpEvent& e : events) {
    if (!text.empty()) text += '\n';
    text += e.text;
  }
  return text;
}

// Returns kReadEvents only when an event entered the list, and 0 otherwise. event is set once the
// line has the shape of an Arec or hailer event, even if it then stays out of the list. Lines
// containing "ailers" are skipped.
int DcpMonitorEngine::ReadEventLine(const std::string& line, bool& event) {
  event = false;
  if (Has(line, "ailers")) return 0;
  const std::time_t now = platform::GetClock().Now();
  // The age counts seconds back from now. Ages over 9 are rounded to a multiple of 5: t=1002 gives
  // 1005, t=1001 gives 1000. A stamp is never earlier than the last one, so stamps never go
  // backwards.
  auto stampOf = [&](long age) {
    std::time_t t = now - age;
    if (age > 9) t = (t + 3) / 5 * 5;
    if (t < lastEventTime) t = lastEventTime;
    lastEventTime = t;
    return t;
  };
  // Only kDcpEventLines events are kept; the oldest are dropped first.
  auto addEvent = [&](std::time_t t, std::string text) {
    if (now - t >= kEventWindow) return 0;
    events.push_back({t, std::move(text)});
    while (events.size() > kDcpEventLines) events.pop_front();
    return kReadEvents;
  };
  if (Has(line, "Arec")) {
    const std::size_t a = Find(line, " A", Find(line, "Arec") + 4);
    const std::optional<long> number = a == kNoPos ? std::nullopt : NumberAt(line, a + 2);
    // The number after " A" must be 1 to 65535, and the 16 characters before " A" must exist,
    // since they are taken as the ESN.
    if (!number || *number <= 0 || *number > 65535 || a < 16) return 0;
    event = true;
    const std::string esn = line.substr(a - 16, 16);
    // Skips the number's digits and the spaces after it to reach the first hex field.
    std::size_t p = a + 2;
    while (p < line.size() && line[p] >= '0' && line[p] <= '9') ++p;
    while (p < line.size() && line[p] == ' ') ++p;
    const std::optional<unsigned> first = HexAt(line, p, 4);
    // Each field is read only if the one before it was, so a fourth value means all four exist.
    const std::optional<long> second = first ? NumberAt(line, p + 4) : std::nullopt;
    std::size_t q = p + 4;
    while (q < line.size() && line[q] == ' ') ++q;
    while (q < line.size() && line[q] >= '0' && line[q] <= '9') ++q;
    while (q < line.size() && line[q] == ' ') ++q;
    const std::optional<unsigned> third = second ? HexAt(line, q, 4) : std::nullopt;
    q += 4;
    while (q < line.size() && line[q] == ' ') ++q;
    const std::optional<unsigned> fourth = third ? HexAt(line, q, 4) : std::nullopt;
    if (!fourth || *second < 0 || *second > 99999) return 0;
    unsigned count = 0;
    std::string firmware;
    // Count and firmware come from the unit with this ESN in network 2; with no tree or no such
    // unit the count is 0 and the firmware text is left empty. Firmware 0x0312 reads "  3.18".
    if (sysdef::NetNode* net = tree_ ? tree_->FindNetwork(2) : nullptr)
      if (sysdef::UnitNode* unit = net->FindUnitByEsnText(esn)) {
        if (const UnitStatus* s = StatusOf(*unit)) count = s->arecCount;
        if (const DcpUnitFacts* f = FindFacts(*unit); f && f->firmware != 0)
          firmware = Format(" %2u.%02u", static_cast<unsigned>(f->firmware >> 8), static_cast<unsigned>(f->firmware & 0xFF));
      }
    const std::string text = Format("%s %3u,%3u %04X,%05u %04X,%04X", esn.c_str(), static_cast<unsigned>(*number), count,
                                    *first, static_cast<unsigned>(*second), *third, *fourth) + firmware;
    // The history file is opened on the first Arec event only, and that is not retried if it
    // fails.
    if (arecEvents++ == 0) (void)OpenHistoryFile("Arec", arecHistory);
    const std::optional<long> age = NumberAt(line, 0);
    // A missing or negative leading age stamps the event now.
    const std::time_t t = stampOf(age && *age >= 0 ? *age : 0);
    Append(arecHistory, Stamp(t) + " " + text + "\r\n");
    // Arec events always reach the history file, but they join the list only in detail mode.
    if (!monitorDetailMode) return 0;
    return addEvent(t, Format(" %s    A%u at %04X.%u", esn.c_str(), static_cast<unsigned>(*number), *first,
                              static_cast<unsigned>(*second)));
  }
  // Hailer lines need spaces at 6 and 13; characters 7 to 13 begin the history text.
  if (line.size() < 24 || line[6] != ' ' || line[13] != ' ') return 0;
  event = true;
  const std::optional<long> age = NumberAt(line, 0);
  std::string history = line.substr(7, 7);
  std::string listed;
  bool known = true;
  // First form: a four-digit tail at 14, a qualifier digit at 19, the signal from 21 and a
  // receiver after the next colon.
  if (line[18] == ':') {
    const std::optional<long> tail = NumberAt(line.substr(14, 4), 0);
    const std::optional<long> qualifier = NumberAt(line.substr(19, 1), 0);
    const std::optional<long> signal = NumberAt(line, 21);
    const std::size_t colon = Find(line, ":", 20);
    const std::optional<long> receiver = colon == kNoPos ? std::nullopt : NumberAt(line, colon + 1);
    for (std::size_t i = 14; i < 18; ++i)
      if (line[i] < '0' || line[i] > '9') return 0;
    if (!tail || !qualifier || !signal || !receiver || *tail < 0 || *receiver < 0 || *receiver > 255 ||
        *signal < -999 || *signal > 999)
      return 0;
    const std::string text = Format("%04u:%u", static_cast<unsigned>(*tail), static_cast<unsigned>(*qualifier));
    // The hailer is known only if a unit in network 2, among the first 600, has a 16-character ESN
    // ending in the tail whose character 11 has low two bits equal to the qualifier. With no
    // network it stays unknown.
    known = false;
    std::string receiverEsn;
    if (sysdef::NetNode* net = tree_ ? tree_->FindNetwork(2) : nullptr) {
      const std::string tailText = line.substr(14, 4);
      for (int u = 0; u < net->UnitCount() && u < 600; ++u) {
        const std::string& esn = net->UnitAt(u)->esnText;
        if (esn.size() == 16 && esn.substr(12) == tailText && (esn[11] & 3) == *qualifier) known = true;
      }
      if (*receiver != 0)
        if (sysdef::UnitNode* r = net->FindUnitById(static_cast<int>(*receiver))) receiverEsn = LastFive(r->esnText);
    }
    const int dbm = static_cast<int>(*signal);
    // Receiver 0 is the base; any other receiver is shown by its ESN's last five characters, or as
    // U plus its number when no such unit is found.
    if (*receiver == 0) {
      history += Format(" %s from Base %d dBm", text.c_str(), dbm);
      listed = known ? Format(" %s   %d dBm by Base", text.c_str(), dbm) : Format(" %s Unknown by Base", text.c_str());
    } else {
      history += receiverEsn.empty()
                     ? Format(" %s from U%03u %u", text.c_str(), static_cast<unsigned>(*receiver), static_cast<unsigned>(dbm))
                     : Format(" %s from %s %u", text.c_str(), receiverEsn.c_str(), static_cast<unsigned>(dbm));
      // For a known hailer heard by a unit, a nonzero signal reads as Strong and zero as Weak.
      const std::string strength = !known ? "Unknown" : dbm != 0 ? "  Strong " : "   Weak ";
      const std::string t2 = text + " " + strength;
      listed = receiverEsn.empty() ? Format(" %s by %03u", t2.c_str(), static_cast<unsigned>(*receiver))
                                   : Format(" %s by %s", t2.c_str(), receiverEsn.c_str());
    }
    // Pads the history line before the " Unknown" added below.
    if (!known) history += "     ";
  } else if (line.size() >= 35 && line[30] == ':') {
    const std::optional<unsigned> high = HexAt(line, 14, 8);
    const std::optional<unsigned> low = HexAt(line, 22, 8);
    const std::optional<long> digit = NumberAt(line.substr(31, 1), 0);
    const std::optional<unsigned> code = HexAt(line, 33, 2);
    if (!high || !low || !digit || !code) return 0;
    const std::size_t v = Find(line, "v", 35);
    const std::string version = v == kNoPos ? "" : line.substr(v + 1);
    history += Format("%08X%08X:%u %X %s", *high, *low, static_cast<unsigned>(*digit), *code, version.c_str());
    // The list line ends with the line's first field, the text before its first space.
    listed = Format("%08X%08X:%u %s", *high, *low, static_cast<unsigned>(*digit), line.substr(0, line.find(' ')).c_str());
  } else {
    // A line of any other shape is still recorded, with fixed text and marked unknown.
    history += "something";
    listed = "something";
    known = false;
  }
  if (!known) history += " Unknown";
  // Ages outside 0 to 99999999 stamp the event now.
  const std::time_t t = stampOf(age && *age >= 0 && *age < 100000000 ? *age : 0);
  if (hailerEvents++ == 0) (void)OpenHistoryFile("Hailer", hailerHistory);
  Append(hailerHistory, Stamp(t) + " " + history + "\r\n");
  // Unlike Arec events, hailer events go to the list in every mode.
  return addEvent(t, listed);
}

}  // namespace monitor
