#pragma once
// The route layout compiler: a route layout text (a tree of radio units
// under their store-and-forward masters) becomes the base's route-table
// commands. The scanner is written by hand; its rules, their order, the
// longest match and the following contexts are in route_scanner.h.
//
// The compile state is one object, reset at the start of every compile, so
// a compile never sees what an earlier one left behind. The result texts
// and the count of lines written stay until the next compile.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace route {

// The compile mode for a base of v2.60 or later: sub ids and high parts.
constexpr int kModeSubIds = -1;
// Base version (major x 256 + minor) from which that mode applies.
constexpr int kSubIdBaseVersion = 572;

constexpr int kRouteDepthLevels = 14;
constexpr int kRouteBuckets = 32;
constexpr int kRouteRadioIds = 254;
constexpr int kRouteSlotLimit = 252;

struct RouteLayoutLevel {
  int master;          // kLevelUnused, kBaseMarker, 0 (group for the base) or a radio id
  int openBucket = 0;  // index of the level's open bucket
  int places = 0;      // places used at the level
  bool twoUp = false;  // "#2up" given for the level's group
};

struct RouteLayoutBucket {
  bool du = false;  // the bucket already has its DU slot
};

// The ESN table's probe: the entry tried after entry i (1..254) for a key
// whose step is key >> 8. Entries 255 and 256 are never used.
int NextEsnEntry(int i, int step);

class RouteCompiler {
public:
  static constexpr int kLevelUnused = -2;
  static constexpr int kBaseMarker = -3;
  static constexpr int kNone = -1;  // current unit: none

  // Compiles the layout (line ends already LF) into `out`, every line through
  // the configuration writer's WriteLine. mode kModeSubIds for a base of v2.60
  // or later, anything else for an older one.
  void CompileRouteLayout(std::string_view layout, std::FILE* out, int mode);

  // Enters a unit key (0..39999) in the ESN table: the radio id 1..254, 0 when
  // the key is there already, -1 when the table is full.
  int RouteEsnSlot(int key);

  std::string RouteErrorText;
  std::string RouteWarningText;
  std::string RouteSummaryText;
  int RouteLinesWritten = 0;

private:
  void Reset(int mode);
  // Token actions; each returns false when the compile has failed.
  bool Cycle(int slots);
  bool OpenGroup();
  bool CloseGroup();
  bool RangeStart(int unitNumber);
  bool EsnForm(std::string_view digits);
  bool UnitNumber(std::string_view token);
  bool Option(std::string_view word);
  void EndOfLine();
  bool EndOfInput(bool inRange);

  bool ProcessUnit(int unitNumber, int highPart);
  bool AddUnitLine(int unitNumber, int highPart);
  bool TakePlace();
  int NewBucket();
  int ParentOfLevel() const;
  void Write(const std::string& line);
  bool Fail(const std::string& message);
  bool FailPlain(const std::string& message);
  void Warn(const std::string& message);

  std::FILE* out_ = nullptr;
  bool subIds_ = false;
  std::array<RouteLayoutLevel, kRouteDepthLevels> levels_{};
  std::array<RouteLayoutBucket, kRouteBuckets> buckets_{};
  std::array<int, kRouteRadioIds + 1> esnTable_{};  // index 1..254; -1 empty
  int depth_ = 0;
  int currentUnit_ = 0;
  int unitsAdded_ = 0;
  int bucketsUsed_ = 0;
  int slotsUsed_ = 0;
  int duSlots_ = 0;
  int cycleSlots_ = 64;
  int line_ = 1;
  bool lineHadUnit_ = false;
  bool lineHadOpen_ = false;
  int productId_ = -1;  // -1 none
  int subId_ = -1;      // -1 none
  int highPart_ = 0;
  bool inRange_ = false;
  int rangeStart_ = 0;
  long long rangeEnd_ = 0;  // eight-digit high parts take it past an int
  int rangeStartHigh_ = 0;
  bool unknownOptionReported_ = false;
  bool failed_ = false;
};

}  // namespace route
