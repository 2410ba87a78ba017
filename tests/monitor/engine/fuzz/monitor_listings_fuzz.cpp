// Every listing a v1 host sends its monitor, read into a small captured
// system: the first byte picks the listing ("show capture", "show map" or a
// category), the rest are its lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/engine/v1/system_monitor_engine.h"
#include "platform/message_box.h"
#include "tests/monitor/engine/fuzz/listing_input.h"
#include "tests/monitor/engine/memory_tree_view.h"

using monitortest::ListingLines;
using monitortest::QuietBoxes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The first byte is read below, so an empty input stops here.
  if (size == 0) return 0;
  static QuietBoxes boxes;
  platform::SetMessageBoxHook(&boxes);
  monitor::MemoryTreeView captured, live;
  monitor::MonitorContext context;
  context.unitVersion = "v1.86";
  // The first byte also picks one of six control modes: for example 0x1F (31) gives mode 31 % 6 =
  // 1 and kind (31 >> 3) % 13 = 3.
  context.controlMode = data[0] % 6;
  monitor::SystemMonitorEngine engine(new sysdef::SystemTree, context);
  engine.SetViews(&captured, &live);
  engine.monitorRecords = true;
  engine.SelectUnitStateTable();
  // A fixed capture of three units on two networks, network 2 reached through unit
  // 0753000000000102, so the other listings have a tree to read into.
  monitor::LinesListing capture({"Network 1", "Unit 0848000000000101 [848] [753] [000] [000] [000] [000]",
                                 "Unit 0753000000000102 [753] [000] [000] [000] [000] [000]", "",
                                 "Network 2 from Network 1 Unit 0753000000000102",
                                 "Unit 0753000000000201 [753] [000] [000] [000] [000] [000]", "", "Total=3", "ok"});
  // Kind 0 fuzzes the capture listing itself, kind 1 the map, and kinds 2 to 12 category listings
  // 0 to 10.
  const int kind = (data[0] >> 3) % 13;
  monitor::LinesListing fuzzed(ListingLines(data + 1, size - 1));
  if (kind == 0) {
    engine.ReadCaptureListing(fuzzed);
  } else {
    engine.ReadCaptureListing(capture);
    engine.InsertSystemTree(monitor::kCapturedView, "Tavix System (Live and Captured view)");
    engine.InsertSystemTree(monitor::kLiveView, "Tavix System (Live and Captured view)");
    if (kind == 1)
      engine.ReadMapListing(fuzzed);
    else
      engine.ReadCategoryListing(kind - 2, fuzzed, 1767225600);
    // Figure capture and pruning then run on whatever the fuzzed listing changed in the trees.
    engine.CaptureFigure();
    engine.PruneToLive();
  }
  engine.ClearSystemTree(monitor::kCapturedView);
  engine.ClearSystemTree(monitor::kLiveView);
  // The hook is unset so no later code shows boxes through this static object.
  platform::SetMessageBoxHook(nullptr);
  return 0;
}
