// The fresh lists of the host and the per-unit sweep that fetches battery
// thresholds and output-check settings and sends hibernation tasks. The
// sweep makes at most one command exchange per call, so a monitor round
// never waits long behind it.
#include <algorithm>
#include <cstring>

#include "devicelink/link/binary_frame.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "devicelink/shared/network_cycle.h"
#include "devicelink/link/reply_scanner.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/common/line_fields.h"
#include "platform/clock.h"

namespace monitor {

using devicelink::LinkResult;

namespace {

// Puts step 15 in the top four bits; that is at or above 11, so the next sweep visit to a ready
// unit restarts its cycle at step 0.
constexpr uint16_t kBatteryIdle = 0xF000;
// Bit 11 makes a get step due at once; it is dropped only when none of request bits 0 to 10
// remains.
constexpr uint16_t kRefetch = 0x800;
// Bits 0 to 10 hold one bit per step; bit s set means step s, named by the top four bits, still
// has work.
constexpr uint16_t kRequestBits = 0x7FF;
// Only units whose state low byte equals this and whose image base is non-zero are swept; all
// others are set idle.
constexpr int kSweptState = 129;
// Free memory the host must have left for a "get" (above) and a task (at
// least): each answer it keeps takes 32 bytes.
constexpr int kMemoryForGet = 1469;
constexpr int kMemoryForTask = 1471;
// ORed into sweep.pass when a get or task is passed over for lack of memory; the low bits of pass
// count the commands sent.
constexpr int kMemoryShort = 0x1000;
// No fresh lists are asked for when versionNumber_ is below this.
constexpr uint32_t kFreshVersion = 204036;
constexpr uint32_t kFreshLineMs = 2500;
constexpr int kFreshLineSize = 300;
// A wait step reads before this many seconds have passed only if its read bit is already set.
constexpr std::time_t kWaitSeconds = 31;
// A read that finds nothing re-arms the get only when there is no request time or the request is
// older than 599 s.
constexpr std::time_t kStaleSeconds = 599;
// These are offsets peeked in unit memory: levels come from peekBuffer[k] and [k+1], and the check
// word from bytes 0 and 1.
constexpr uint32_t kBatteryOffset = 56;
constexpr uint32_t kOutputCheckOffset = 586;
constexpr uint8_t kHibernateCode = 246;

// Data-collection units before firmware 3.28 have no output check.
bool OldDataCollector(const DcpUnitFacts& f) { return (f.platform & kPlatformDcp) && f.firmware <= 0x31B; }

// One bit per unit id, lowest bit first, so id 10 is bit 2 of byte 1; ids outside 0 to 255 are
// never marked.
bool Marked(const uint8_t* list, int id) { return id >= 0 && id < 256 && (list[id / 8] >> (id % 8) & 1); }

// The 32 bytes of a fresh list: the hex digits after the ':'.
void ReadList(const std::string& line, uint8_t* list) {
  // A line without ':' leaves the list all clear.
  std::size_t at = line.find(':');
  if (at == std::string::npos) return;
  ++at;
  while (at < line.size() && line[at] == ' ') ++at;
  devicelink::HexToBytes(list, line.c_str() + at, 32);
}

}  // namespace

// Returns 1 if any unit gained a read request from the lists. With restart, the cursor is reset
// and every unit off network 1 is set idle instead.
int DcpMonitorEngine::ReadFreshLists(bool restart) {
  if (restart) BatterySweep(true);
  if (versionNumber_ < kFreshVersion || !tree_) return 0;
  uint8_t batteries[32] = {};
  uint8_t outputChecks[32] = {};
  {
    devicelink::LinkSession link;
    if (link.Send("show fresh lists", devicelink::SendFlag::Echo) != LinkResult::Ok) return 0;
    bool fresh = false;
    std::string line;
    while (link.ReadLine(line, kFreshLineSize, kFreshLineMs) == LinkResult::Ok) {
      // Binary frames that arrive while reading are handled and are not taken as list lines.
      if (devicelink::FrameReceiverOfLink().Ready()) {
        HandleBinaryFrame();
        continue;
      }
      if (Has(line, "Fresh ")) {
        fresh = true;
        if (Has(line, "Batts:")) ReadList(line, batteries);
        else if (Has(line, "OCs:")) ReadList(line, outputChecks);
      }
      if (Has(line, "No fresh") || Has(line, "Bad command") || Has(line, "Incomplete command")) break;
      // An ok seen before any Fresh line does not end the read.
      if (fresh && StartsWith(line, "ok")) break;
    }
  }
  int marked = 0;
  for (int n = 0; n < tree_->NetworkCount() && n < 256; ++n) {
    sysdef::NetNode& net = *tree_->NetworkAt(n);
    for (int u = 0; u < net.UnitCount() && u < 600; ++u) {
      sysdef::UnitNode& unit = *net.UnitAt(u);
      DcpUnitFacts& f = Facts(unit);
      // Units on network 1 are never swept; their word stays 0.
      if (net.id == 1) {
        f.battery = 0;
      } else if (restart) {
        f.battery = kBatteryIdle;
        f.requestTime = 0;
        devicelink::LogText(Format("^^%X InitR U%d LV%X %X %s\r\n", static_cast<unsigned>(f.battery), unit.id,
                                   static_cast<unsigned>(f.imageBase), static_cast<unsigned>(f.state),
                                   unit.esnText.c_str()));
      } else {
        // 0x44 sets the read bits of steps 2 and 6, so later visits read both level pairs without
        // a new get; 0x400 likewise asks for the output-check read at step 10.
        if (Marked(batteries, unit.id) && (f.battery & 0x44) != 0x44) {
          f.battery |= 0x44;
          marked = 1;
        }
        if (Marked(outputChecks, unit.id) && !(f.battery & 0x400)) {
          f.battery |= 0x400;
          marked = 1;
        }
      }
    }
  }
  return marked;
}

// Moves the cursor one unit on, wrapping to the next network and, at the end, back to network 0;
// returns false only when no network has a unit in range.
bool DcpMonitorEngine::NextSweepUnit() {
  const int networks = std::min(tree_->NetworkCount(), 256);
  if (networks == 0) return false;
  ++sweep.unit;
  // networks + 1 tries are enough to step past every network once, empty ones included, after a
  // wrap.
  for (int guard = 0; guard <= networks; ++guard) {
    if (sweep.network >= networks || sweep.network < 0) {
      // A wrap with a non-zero pass clears it and sets freeMemoryRefresh.
      if (sweep.pass != 0) {
        sweep.pass = 0;
        freeMemoryRefresh = 1;
      }
      sweep.network = 0;
      sweep.unit = 0;
    }
    const sysdef::NetNode& net = *tree_->NetworkAt(sweep.network);
    if (sweep.unit >= 0 && sweep.unit < net.UnitCount() && sweep.unit < 600) return true;
    ++sweep.network;
    sweep.unit = 0;
  }
  return false;
}

// Selects the network, then the unit, then sends the command; each send is echoed and needs an ok
// within 2500 ms, and the first failure stops the rest.
bool DcpMonitorEngine::SendUnitCommand(int network, int unit, const std::string& command) {
  devicelink::LinkSession link;
  for (const std::string& c : {Format("net %u", static_cast<unsigned>(network)),
                               Format("unit %u", static_cast<unsigned>(unit)), command}) {
    if (link.Send(c, devicelink::SendFlag::Echo) != LinkResult::Ok) return false;
    if (WaitOkOrError(2500) != 0) return false;
  }
  return true;
}

void DcpMonitorEngine::BatterySweep(bool restart) {
  if (!tree_) return;
  const int cycle = devicelink::NetworkCycle().load();
  // Gets repeat every 64 s on cycles 1 to 16 and every 128 s otherwise.
  const std::time_t period = cycle >= 1 && cycle <= 16 ? 64 : 128;
  if (restart) {
    // pass starts at 1, so the first wrap sets freeMemoryRefresh.
    sweep = SweepCursor{};
    sweep.pass = 1;
  }
  const std::time_t now = platform::GetClock().Now();
  int total = 0;
  // total limits the loop to one visit per unit, using the same caps as NextSweepUnit.
  for (int n = 0; n < tree_->NetworkCount() && n < 256; ++n) total += std::min(tree_->NetworkAt(n)->UnitCount(), 600);
  // Counted over the whole call: from the third failed peek on, each failure moves the sweep to
  // the next unit.
  int failures = 0;
  bool moveOn = true;
  // One pass over the units at most: a call that finds nothing to do ends.
  for (int visited = 0; visited <= total;) {
    if (Stopped()) return;
    if (moveOn) {
      if (!NextSweepUnit()) return;
      ++visited;
      moveOn = false;
    }
    sysdef::NetNode& net = *tree_->NetworkAt(sweep.network);
    sysdef::UnitNode& unit = *net.UnitAt(sweep.unit);
    DcpUnitFacts& f = Facts(unit);
    if (net.id == 1) {
      f.battery = 0;
      moveOn = true;
      continue;
    }
    if (f.imageBase == 0 || (f.state & 0xFF) != kSweptState) {
      f.battery = kBatteryIdle;
      f.requestTime = 0;
      moveOn = true;
      continue;
    }
    const int s = f.battery >> 12;
    const uint16_t m = static_cast<uint16_t>(1u << s);
    // Step 11 or above, or step 3 with bit 3 set, restarts the cycle: 0x111 + 0x80 = 0x191 asks
    // for steps 0, 4, 7 and 8 from step 0, and old data collectors get 0x91, without step 8.
    if (s >= 11 || (s == 3 && (f.battery & m))) {
      f.battery = static_cast<uint16_t>((OldDataCollector(f) ? 0x11 : 0x111) + 0x80);
      moveOn = true;
      continue;
    }
    bool ended = false;  // a command went out, or the unit waits for its answer
    bool nextUnit = false;
    // The level and output-check reads, from a read step or a wait step
    // that need not wait any longer.
    auto readLevels = [&](int k, uint16_t waitBit, uint16_t readBit, uint16_t getBit) {
      if (PeekUnitMemory(unit, kBatteryOffset) != 0) {
        if (++failures >= 3) nextUnit = true;
        return;
      }
      // A zero first byte counts as no answer yet.
      if (peekBuffer[k] == 0) {
        if (f.requestTime == 0 || now - f.requestTime > kStaleSeconds)
          f.battery = static_cast<uint16_t>((f.battery & ~(waitBit | readBit)) | getBit);
        return;
      }
      devicelink::LogText(Format("\r\n^^%X Batt%u U%d LV%X=%X %s\r\n", static_cast<unsigned>(f.battery),
                                 static_cast<unsigned>(k), unit.id, static_cast<unsigned>(f.imageBase),
                                 static_cast<unsigned>(peekBuffer[k] << 8 | peekBuffer[k + 1]), unit.esnText.c_str()));
      f.batteryLevels[static_cast<std::size_t>(k)] = peekBuffer[k];
      f.batteryLevels[static_cast<std::size_t>(k) + 1] = peekBuffer[k + 1];
      f.battery = static_cast<uint16_t>(f.battery & ~(waitBit | readBit));
      freshListChange = now;
    };
    auto readOutputCheck = [&] {
      if (PeekUnitMemory(unit, kOutputCheckOffset) != 0) {
        if (++failures >= 3) nextUnit = true;
        return;
      }
      const unsigned v = static_cast<unsigned>(peekBuffer[0]) << 8 | peekBuffer[1];
      if (v < 0x8000) {
        f.outputCheck = static_cast<uint16_t>(v);
        f.battery = static_cast<uint16_t>(f.battery & ~0x600);
        freshListChange = now;
      } else if (f.requestTime == 0 || now - f.requestTime > kStaleSeconds) {
        f.battery = static_cast<uint16_t>((f.battery & ~0x600) | 0x100);
      }
    };
    if (f.battery & m) {
      switch (s) {
        case 0:
        case 4:
        case 8: {
          if (s == 8 && OldDataCollector(f)) {
            f.battery = static_cast<uint16_t>(f.battery & ~0x500);
            break;
          }
          // The get is due when it was never asked, when bit 11 asks for a refetch, or when the
          // last request is a whole period old.
          const bool due = f.requestTime == 0 || (f.battery & kRefetch) || now - f.requestTime >= period;
          if (!due) {
            nextUnit = true;
            break;
          }
          // With too little memory the get is passed over, and the step then moves on through the
          // code at the end of the loop.
          if (freeMemory <= kMemoryForGet) {
            sweep.pass |= kMemoryShort;
            break;
          }
          const char* command = s == 0 ? "batt fail get" : s == 4 ? "batt good get" : "octest get";
          if (SendUnitCommand(net.id, unit.id, command)) {
            // Clears the get bit and the read bit two steps on, and sets the wait bit: from step
            // 0, 0x191 becomes 0x192.
            f.battery = static_cast<uint16_t>((f.battery & ~(m | 4 * m)) | 2 * m);
            // The low bit of requestTime is clear for output-check gets and hibernate tasks, and
            // set for battery gets.
            f.requestTime = s == 8 ? (now & ~std::time_t{1}) : (now | 1);
            freeMemory -= 32;
            ++sweep.pass;
            freshListChange = now;
          }
          // Even a failed send ends the call; the next call starts at the following unit.
          ended = true;
          break;
        }
        case 1:
        case 5:
        case 9:
          // The wait step reads now if its read bit is set, if there is no request time, or after
          // 31 s; otherwise the call ends while the unit waits.
          if ((f.battery & 2 * m) || f.requestTime == 0 || now - f.requestTime > kWaitSeconds) {
            if (s == 9) readOutputCheck();
            else readLevels(s == 1 ? 0 : 2, m, static_cast<uint16_t>(2 * m), static_cast<uint16_t>(m >> 1));
          } else {
            ended = true;
          }
          break;
        case 2:
        case 6:
          // At step 2 the wait bit is bit 1, the read bit is bit 2, and bit 0 re-arms the get.
          readLevels(s == 2 ? 0 : 2, static_cast<uint16_t>(m >> 1), m, static_cast<uint16_t>(m >> 2));
          break;
        case 10:
          readOutputCheck();
          break;
        case 7: {
          if (!model_ || freeMemory < kMemoryForTask) {
            sweep.pass |= kMemoryShort;
            break;
          }
          // w1 and w2 are the wanted hibernation bits; h1 and h2 are the current ones, taken from
          // bits 8 and 9 of f.hibernation.
          const unsigned w1 = f.hibernationWanted & 1, w2 = f.hibernationWanted >> 1 & 1;
          const bool h1 = f.hibernation != 0 && (f.hibernation & 0x100);
          const bool h2 = f.hibernation != 0 && (f.hibernation & 0x200);
          // r is non-zero when a wanted bit and its current bit agree: both set gives 1 or 4, both
          // clear gives 2 or 8; a hibernate task with both wanted values is then queued.
          const int r = (w1 ? (h1 ? 1 : 0) : (h1 ? 0 : 2)) | (w2 ? (h2 ? 4 : 0) : (h2 ? 0 : 8));
          if (r != 0) {
            (void)BuildTask(net.id, unit.id, kHibernateCode, "hibernate", Format("%u %u", w1, w2), true, 0, false);
            f.requestTime = now & ~std::time_t{1};
            ++sweep.pass;
            ended = true;
          }
          // Step 7's bit is cleared whether or not a task was queued, but not when memory was
          // short.
          f.battery = static_cast<uint16_t>(f.battery & ~0x80);
          break;
        }
        default:
          break;
      }
    }
    if (ended) return;
    if (nextUnit) {
      moveOn = true;
      continue;
    }
    // These are the request bits for steps after s: with s = 1 and 0x1094, bits 0 and 1 are masked
    // off, 0x94 remains, and the word becomes 0x2094.
    const uint16_t atOrAbove = static_cast<uint16_t>(f.battery & kRequestBits & ~((2u * m) - 1));
    // With nothing later, or after step 10, the step returns to 0 and the sweep leaves the unit.
    if (atOrAbove == 0 || s > 9) {
      uint16_t word = static_cast<uint16_t>(f.battery & 0x0FFF);
      if ((word & kRequestBits) == 0) word = static_cast<uint16_t>(word & ~kRefetch);
      f.battery = word;
      moveOn = true;
    } else {
      // Otherwise the same unit goes on to the next step within this call.
      f.battery = static_cast<uint16_t>((f.battery & 0x0FFF) | (s + 1) << 12);
    }
  }
}

}  // namespace monitor
