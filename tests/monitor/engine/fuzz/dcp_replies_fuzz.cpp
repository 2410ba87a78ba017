// What a v3 host sends its DCP monitor: the first byte picks a structure
// listing (0..19), a direct reply of the base (cycle, free memory,
// frequency, power), "show allowed" lines (240 and up), peek replies (248
// and up) or a received frame; the rest are its lines or the
// frame's payload. A model with one data-collection unit lets values frames
// reach the unpacking; a unit with inputs and outputs lets value lines
// reach their records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "monitor/engine/dcp/dcp_globals.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/dcp/dcp_value_lines.h"
#include "platform/message_box.h"
#include "sysdef/model/esn_text.h"
#include "sysdef/model/system_compiler.h"
#include "tests/monitor/engine/fuzz/listing_input.h"
#include "tests/monitor/engine/memory_tree_view.h"

namespace {

using monitortest::ListingLines;
using monitortest::QuietBoxes;

sysdef::SystemCompiler& Model() {
  static sysdef::SystemCompiler* model = [] {
    auto* m = new sysdef::SystemCompiler;
    sysdef::UnitRecord record;
    record.esn = {0x07, 0x76, 0, 0, 0, 0, 0x01, 0x23};
    record.cards[1].cardKind = sysdef::kCardKindDcp;
    record.valueImage.assign(64, 0);
    m->units.push_back(record);
    // The unit the value lines find, with serial data the controller
    // cannot reach and hibernation options: the words of its "show units"
    // lines reach the problem counts.
    sysdef::UnitRecord serial;
    serial.esn = {0, 0x02, 0, 0, 0, 0, 0, 0x03};
    serial.flags = 0x7;
    serial.cardMask = 0x3;
    serial.hibernationOptions = 3;
    m->units.push_back(serial);
    return m;
  }();
  return *model;
}

// History files of events go to a program folder of the run's own,
// removed when the run ends.
void OwnProgramFolder() {
  static const std::string home = [] {
    char pattern[] = "/tmp/dcp_replies_XXXXXX";
    const char* made = mkdtemp(pattern);
    std::string folder = made ? made : "";
    if (!folder.empty()) setenv("CORVANE_HOME", folder.c_str(), 1);
    std::atexit([] {
      std::error_code ignored;
      if (const char* h = std::getenv("CORVANE_HOME")) std::filesystem::remove_all(h, ignored);
    });
    return folder;
  }();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  OwnProgramFolder();
  static QuietBoxes boxes;
  platform::SetMessageBoxHook(&boxes);
  monitor::MemoryTreeView captured, live;
  auto* tree = new sysdef::SystemTree;
  sysdef::AddNetwork(*tree, 1);
  sysdef::NetNode* net = sysdef::AddNetwork(*tree, 2);
  // A unit the value lines find, with two inputs and two outputs on card 1.
  sysdef::UnitNode* unit = sysdef::AddUnit(*net, 3);
  unit->esnText = "0002000000000003";
  sysdef::EsnTextToBcd(unit->esnText, unit->esn);
  sysdef::CardNode* card = sysdef::AddCard(*unit, 1, 758, false);
  for (int io = 0; io < 4; ++io) {
    bool add = true;
    card->FindOrAddIo(io, io / 2, add);
  }
  monitor::DcpMonitorEngine engine(tree);
  engine.SetViews(&captured, &live);
  engine.SetModel(&Model());
  engine.statusRecords = 1;
  engine.RebuildTrees();
  monitor::SetBaseStartupStep(data[0] & 7);
  const int kind = data[0] >> 3;
  if (kind < monitor::kDcpCategoryCount) {
    monitor::LinesListing lines(ListingLines(data + 1, size - 1));
    // Twice, so the second read meets the units the first one made.
    engine.ReadCategoryListing(kind, lines);
    monitor::LinesListing again(ListingLines(data + 1, size - 1));
    engine.ReadCategoryListing(kind, again);
  } else if (kind < monitor::kDcpCategoryCount + 4) {
    monitor::LinesListing lines(ListingLines(data + 1, size - 1));
    engine.ReadDirectReply(monitor::kDcpCycle + kind - monitor::kDcpCategoryCount, lines);
  } else if (kind == 30) {
    // Lines of "show allowed".
    int cursor = 0;
    std::string esn;
    for (const std::string& line : ListingLines(data + 1, size - 1)) monitor::ReadAllowedLine(line, cursor, esn);
  } else if (kind == 31) {
    // Replies to a peek of 0x2003C.
    for (const std::string& line : ListingLines(data + 1, size - 1)) monitor::ReadPeekLine(line, 0x2003C, engine.peekBuffer);
  } else {
    monitor::LinkMonitorMode() = true;
    engine.HandleFrame(data + 1, static_cast<int>(size - 1), data[0]);
    monitor::LinkMonitorMode() = false;
  }
  engine.ClearTree(monitor::kCapturedView);
  engine.ClearTree(monitor::kLiveView);
  monitor::SetBaseStartupStep(0);
  platform::SetMessageBoxHook(nullptr);
  return 0;
}
