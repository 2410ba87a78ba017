/*
 * Turns a route layout into the base's route commands token by token: each action updates a stack
 * of levels under store-and-forward masters, the bucket and slot counts, and an ESN table that
 * gives each unit key a radio id, writing "add unit", "route unit" and "wakeup" lines as it goes.
 * Buckets and the "route unit 255" entries spend slots against a limit of 252, and the end of
 * input adds the "cycle" line. The first failure ends the compile and sets the error text.
 */
#include "route/route_compiler.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

#include "route/route_scanner.h"
#include "sysdef/writer/config_lines.h"

namespace route {
namespace {

constexpr std::size_t kResultTextLimit = 300;
constexpr int kDefaultProductId = 0x7420;
constexpr int kProductIdRequiredFrom = 1208;
constexpr int kMaxAddUnitLine = 22;  // with its line feed
constexpr int kMaxCycleSlots = 256;
// The longest range the compile counts; every unit takes a radio id, so the
// walk ends at the ESN table's end long before this.
constexpr long long kMaxRangeUnits = std::numeric_limits<int>::max();

[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string Limited(std::string text) {
  if (text.size() > kResultTextLimit) text.resize(kResultTextLimit);
  return text;
}

int ParseInt(std::string_view digits, int base) {
  int value = 0;
  for (char c : digits) value = value * base + (c - '0');
  return value;
}

bool StartsWithNoCase(std::string_view word, std::string_view prefix) {
  if (word.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Rounds up to the next bucket boundary: 9 places become 16, 8 stay 8, 0 stays 0.
int RoundUpToBucket(int places) { return (places + 7) / 8 * 8; }

}  // namespace

// Clears all compile state and the error and warning texts, not the summary; level 0 starts as the
// base marker, so units before any "{" get parent 0.
void RouteCompiler::Reset(int mode) {
  subIds_ = mode == kModeSubIds;
  for (auto& level : levels_) level = RouteLayoutLevel{kLevelUnused};
  levels_[0].master = kBaseMarker;
  buckets_.fill(RouteLayoutBucket{});
  esnTable_.fill(-1);
  depth_ = 0;
  currentUnit_ = 0;
  unitsAdded_ = bucketsUsed_ = slotsUsed_ = duSlots_ = 0;
  cycleSlots_ = 64;
  line_ = 1;
  lineHadUnit_ = lineHadOpen_ = false;
  productId_ = subId_ = -1;
  highPart_ = 0;
  inRange_ = false;
  rangeStart_ = rangeStartHigh_ = 0;
  rangeEnd_ = 0;
  unknownOptionReported_ = false;
  failed_ = false;
  RouteErrorText.clear();
  RouteWarningText.clear();
  RouteLinesWritten = 0;
}

void RouteCompiler::CompileRouteLayout(std::string_view layout, std::FILE* out, int mode) {
  std::fputs("Tavix Route v1.16\n", stderr);
  Reset(mode);
  out_ = out;
  std::size_t pos = 0;
  // Each action may fail; the loop ends at the first failure, and only input that runs out without
  // one reaches EndOfInput.
  while (!failed_) {
    if (pos >= layout.size()) {
      EndOfInput(inRange_);
      break;
    }
    const RouteToken token = ScanRouteToken(layout, pos, inRange_);
    const std::string_view text = layout.substr(pos, token.length);
    // Line feeds in the token are counted before its action runs, so messages give the line on
    // which the token ends.
    for (char c : text) line_ += c == '\n' ? 1 : 0;
    pos += token.length;
    switch (token.rule) {
      case kRuleCycle4: Cycle(32); break;
      case kRuleCycle8: Cycle(64); break;
      case kRuleCycle16: Cycle(128); break;
      case kRuleCycle32: Cycle(256); break;
      case kRuleRangeStart: RangeStart(ParseInt(text.substr(0, text.find_first_not_of("0123456789")), 10)); break;
      case kRuleOpen: OpenGroup(); break;
      case kRuleClose: CloseGroup(); break;
      case kRuleLineFeed:
      case kRuleComment:
      // A line feed inside a range separates like a blank: an empty line in
      // the route file would be refused by the base's programming.
      case kRuleRangeLineFeed:
        EndOfLine();
        break;
      case kRuleBlank:
      case kRuleSemicolon:
      case kRuleSubIdAlone:
        break;
      case kRuleOption: Option(text); break;
      case kRuleEsnForm: {
        // For "742000001234:2", 14 characters with 12 digits before the colon, pos moves back 6 so
        // "1234:2" is scanned next, and EsnForm gets "742000001234".
        const std::size_t digits = text.find(':') == std::string_view::npos ? text.size() : text.find(':');
        // The last four digits (and ":s") are read again as a unit number.
        pos -= text.size() - (digits - 4);
        EsnForm(text.substr(0, digits));
        break;
      }
      case kRuleUnitNumber: UnitNumber(text); break;
      case kRuleOther: Fail("Syntax Error"); break;
    }
  }
  out_ = nullptr;
}

// Adds the step, wraps past 256 and adds one, skipping 255 and 256: with step 0, entry 253 leads
// to 254 and 254 wraps to 1.
int NextEsnEntry(int i, int step) {
  do {
    i = i + step;
    if (i > 256) i = (i - 1) & 0xFF;
    i = i + 1;
  } while (i >= 255);
  return i;
}

// The probe starts from the key's low byte and moves by its high byte: key 1000 (3 x 256 + 232)
// first tries entry 236.
int RouteCompiler::RouteEsnSlot(int key) {
  int i = key & 0xFF;
  const int step = key >> 8;
  int first = -1;
  for (;;) {
    i = NextEsnEntry(i, step);
    if (first >= 0 && i == first) return -1;
    if (first < 0) first = i;
    // Keys keep only the high part's low two bits, so in sub-id mode unit 5 with high parts 0 and
    // 4 share a key and the second is refused as a duplicate.
    if (esnTable_[i] == key) return 0;
    if (esnTable_[i] < 0) {
      esnTable_[i] = key;
      return i;
    }
  }
}

bool RouteCompiler::Cycle(int slots) {
  cycleSlots_ = slots;
  return true;
}

bool RouteCompiler::OpenGroup() {
  if (currentUnit_ == kNone) return Fail("No SAF Master Defined");
  // Current unit 0 (the base at the start, or a filler) opens the base's own group at depth 0
  // without going deeper.
  if (currentUnit_ == 0) {
    levels_[0].master = 0;
  } else if (++depth_ >= kRouteDepthLevels) {
    return Fail("Exceeded Maximum Depth");
  }
  RouteLayoutLevel& level = levels_[depth_];
  level.twoUp = false;
  lineHadOpen_ = true;
  if (level.master == currentUnit_) {
    // The same master again: its next units start a bucket of their own.
    while (level.places % 8 != 0) {
      Write(Format("route unit 0 %d", ParentOfLevel()));
      ++level.places;
    }
  } else {
    // A new master skips to a bucket boundary without writing fillers: 5 places become 8.
    level.master = currentUnit_;
    level.places = RoundUpToBucket(level.places);
  }
  currentUnit_ = kNone;
  return true;
}

bool RouteCompiler::CloseGroup() {
  RouteLayoutLevel& level = levels_[depth_];
  // An empty group still takes one filler place and a fresh bucket, whatever the level's place
  // count.
  if (currentUnit_ == kNone) {
    Write(Format("route unit 0 %d", ParentOfLevel()));
    ++level.places;
    const int bucket = NewBucket();
    if (bucket < 0) return false;
    level.openBucket = bucket;
  }
  // The group's master becomes current again, so a "{" right after reopens that master's group,
  // padded to a new bucket.
  currentUnit_ = level.master;
  if (depth_ == 0 && levels_[0].master == 0) {
    levels_[0].master = kBaseMarker;
    return true;
  }
  if (--depth_ < 0) return Fail("Mismatched Braces");
  return true;
}

bool RouteCompiler::RangeStart(int unitNumber) {
  inRange_ = true;
  rangeStart_ = unitNumber;
  rangeEnd_ = unitNumber;
  rangeStartHigh_ = highPart_;
  return true;
}

bool RouteCompiler::EsnForm(std::string_view digits) {
  const int productId = ParseInt(digits.substr(0, 4), 16);
  if (inRange_ && productId != productId_) return Fail("Mismatched Product IDs in Range");
  productId_ = productId;
  if (digits.size() > 8) {
    const int high = ParseInt(digits.substr(4, digits.size() - 8), 10);
    if (high != 0 && !subIds_) return Fail("Base must be upgraded to handle ESNs > 9999");
    highPart_ = high;
  }
  return true;
}

bool RouteCompiler::UnitNumber(std::string_view token) {
  const std::size_t colon = token.find(':');
  const int number = ParseInt(token.substr(0, colon), 10);
  if (colon != std::string_view::npos) {
    const int sub = token[colon + 1] - '0';
    if (sub > 3) return Fail(Format("Invalid Sub ID %u", sub));
    if (!subIds_) return Fail("Base must be upgraded to use Sub IDs");
    subId_ = sub;
  }
  int first = number;
  int count = 1;
  long long last = number;
  if (inRange_) {
    first = rangeStart_;
    // High parts run to eight digits: the end and the length need 64 bits.
    last = number + (static_cast<long long>(highPart_) - rangeStartHigh_) * 10000;
    if (last < rangeStart_ || highPart_ < rangeStartHigh_) return Fail("Reverse Ranges Unhandled");
  }
  // Without a product id, units from 1208 up, at either end, are refused.
  if (productId_ < 0 && (first >= kProductIdRequiredFrom || last >= kProductIdRequiredFrom)) {
    return Fail(Format("Product ID Required for Unit %d", first));
  }
  if (inRange_) {
    // A range that the unit count can hold is walked unit by unit, so that
    // a range too long for the ESN table stops where the table runs out and
    // the error's counts show the user that place. Only a length beyond the
    // count is refused as a whole.
    const long long length = last - rangeStart_ + 1;
    if (length > kMaxRangeUnits) {
      const auto esn = [&](long long value) {
        if (productId_ < 0) return Format("%lld", value);
        return Format("%04X%08lld%04lld", productId_, rangeStartHigh_ + value / 10000, value % 10000);
      };
      return Fail(Format("Range %s..%s Longer Than ESN Table", esn(rangeStart_).c_str(), esn(last).c_str()));
    }
    highPart_ = rangeStartHigh_;
    rangeEnd_ = last;
    count = static_cast<int>(length);
  }
  // A unit 0 without a product id is a filler; for a range 0 to 5 the filler takes 0 and units 1
  // to 5 get product 0x7420 with a warning.
  if (productId_ < 0) {
    if (first == 0) {
      // A spot filler: a reserved place of the level, no unit.
      currentUnit_ = 0;
      if (!TakePlace()) return false;
      Write(Format("route unit 0 %d", ParentOfLevel()));
      ++first;
      --count;
    }
    if (count > 0) {
      Warn(Format("Product ID Recommended for Unit %d", first));
      productId_ = kDefaultProductId;
    }
  }
  int unit = first;
  int high = highPart_;
  for (int n = 0; n < count && !failed_; ++n) {
    ProcessUnit(unit, high);
    if (++unit > 9999) {
      unit = 0;
      ++high;
    }
  }
  // ESN settings apply to this token only; the next unit starts with no product id, sub id or high
  // part.
  productId_ = subId_ = -1;
  highPart_ = 0;
  inRange_ = false;
  return !failed_;
}

bool RouteCompiler::ProcessUnit(int unitNumber, int highPart) {
  // Without sub-id mode the sub is 0; otherwise the given sub id, or else the high part's low two
  // bits.
  const int sub = !subIds_ ? 0 : subId_ >= 0 ? subId_ : (highPart & 3);
  // Unit 12 with sub 1 gives key 12 x 4 + 2 = 50; keys stay within 0..39999.
  const int key = unitNumber * 4 + (3 - sub);
  const std::string subText = subId_ >= 0 ? Format(":%d", subId_) : std::string();
  // Key 0 comes only from unit 0 with sub 3, for example high part 3 with no sub id, and is
  // refused unless the high part is 0.
  if (key == 0 && (unitNumber != 0 || highPart != 0)) {
    return Fail(Format("Unit %04X0000%04u%04u%s not allowed on the system", productId_, highPart, unitNumber,
                       subText.c_str()));
  }
  const int radioId = RouteEsnSlot(key);
  if (radioId == 0) return Fail("Duplicate Unit or colliding ESN");
  if (radioId < 0) return Fail("ESN Table Full");
  currentUnit_ = radioId;
  if (!TakePlace()) return false;
  if (!AddUnitLine(unitNumber, highPart)) return false;
  Write(Format("route unit %d %d", radioId, ParentOfLevel()));
  const RouteLayoutLevel& level = levels_[depth_];
  RouteLayoutBucket& bucket = buckets_[level.openBucket];
  // Each bucket of a "#2up" level writes one "route unit 255" line, with its first unit; it costs
  // one slot per level of depth, so at depth 0 it is free.
  if (level.twoUp && !bucket.du) {
    bucket.du = true;
    Write(Format("route unit 255 %d", ParentOfLevel()));
    duSlots_ += depth_;
    if (slotsUsed_ + duSlots_ > kRouteSlotLimit) return Fail("Too Many DU Slots (i.e. too many deep #2up)");
  }
  return true;
}

bool RouteCompiler::AddUnitLine(int unitNumber, int highPart) {
  int productId = productId_;
  auto build = [&] {
    if (subId_ >= 0) return Format("add unit %u %x %u %u", unitNumber, productId, highPart, subId_);
    if (highPart != 0) return Format("add unit %u %x %u", unitNumber, productId, highPart);
    return Format("add unit %u %x", unitNumber, productId);
  };
  std::string line = build();
  // The base takes lines of at most 22 characters: a long product id gives
  // way to its lowest digit, and a line still too long is refused here.
  while (static_cast<int>(line.size()) + 1 > kMaxAddUnitLine) {
    if (productId < 16) {
      const std::string subText = subId_ >= 0 ? Format(":%d", subId_) : std::string();
      return Fail(Format("Unit %04X0000%04u%04u%s not allowed on the system", productId, highPart, unitNumber,
                         subText.c_str()));
    }
    // "add unit 1234 7420 567" is 22 characters, so the id 7420 becomes 0 and the line "add unit
    // 1234 0 567".
    productId &= 0xF;
    line = build();
  }
  Write(line);
  ++unitsAdded_;
  return true;
}

// A place of the current level for a unit or a filler: every eighth place
// opens a bucket of its own.
bool RouteCompiler::TakePlace() {
  RouteLayoutLevel& level = levels_[depth_];
  // Places 0, 8, 16 and so on each open a bucket; a failed bucket leaves the place untaken.
  if (level.places % 8 == 0) {
    const int bucket = NewBucket();
    if (bucket < 0) return false;
    level.openBucket = bucket;
  }
  lineHadUnit_ = true;
  ++level.places;
  return true;
}

int RouteCompiler::NewBucket() {
  if (bucketsUsed_ == kRouteBuckets) {
    Fail("Too Many Buckets (i.e. layout is too sparse)");
    return -1;
  }
  const int index = bucketsUsed_++;
  buckets_[index].du = false;
  // A bucket costs 4 slots plus 2 per level of depth: 8 at depth 2.
  slotsUsed_ += 4 + 2 * depth_;
  if (slotsUsed_ > kRouteSlotLimit) {
    Fail("Too Many Slots (i.e. too many deep buckets)");
    return -1;
  }
  if (slotsUsed_ + duSlots_ > kRouteSlotLimit) {
    Fail("Too Many DU Slots (i.e. too many deep #2up)");
    return -1;
  }
  return index;
}

bool RouteCompiler::Option(std::string_view word) {
  if (StartsWithNoCase(word, "#2up")) {
    if (currentUnit_ == 0) return Fail("Can't use #2up when Base is Master");
    // "#2up" counts only after a "{" on the same line, since opening a group clears the level's
    // flag.
    if (lineHadOpen_) {
      levels_[depth_].twoUp = true;
    } else {
      Warn("#2up only valid at start of bucket group");
    }
  } else if (StartsWithNoCase(word, "#wk")) {
    if (currentUnit_ == 0) return Fail("Can't use #wk for spot fillers");
    // After a "{" on the unit's line there is no current unit to wake.
    if (lineHadUnit_ && currentUnit_ > 0) {
      Write(Format("wakeup %d", currentUnit_));
    } else {
      Warn("#wk only valid for units");
    }
  } else if (!unknownOptionReported_) {
    unknownOptionReported_ = true;
    Warn("Unknown option " + std::string(word.substr(0, 30)));
  }
  return true;
}

void RouteCompiler::EndOfLine() { lineHadUnit_ = lineHadOpen_ = false; }

bool RouteCompiler::EndOfInput(bool inRange) {
  if (inRange) return FailPlain("Unfinished Range at EOF");
  if (depth_ != 0) return FailPlain("Mismatched Braces at EOF");
  // DU slots join the count here, so the summary's slot figure includes them.
  slotsUsed_ += duSlots_;
  while (slotsUsed_ + 4 > cycleSlots_ && cycleSlots_ < kMaxCycleSlots) cycleSlots_ *= 2;
  Write(Format("cycle %d", cycleSlots_ / 8));
  int maxDepth = 0;
  while (maxDepth < kRouteDepthLevels && levels_[maxDepth].master != kLevelUnused) ++maxDepth;
  RouteSummaryText = Limited(Format("Units:%d (%d,%d), Max Depth:%d, Cycle: %ds", unitsAdded_, slotsUsed_,
                                    bucketsUsed_, maxDepth, cycleSlots_ / 8));
  return true;
}

int RouteCompiler::ParentOfLevel() const {
  const int master = levels_[depth_ < 0 ? 0 : depth_].master;
  return master > 0 ? master : 0;
}

void RouteCompiler::Write(const std::string& line) {
  sysdef::WriteLine(out_, CString(line));
  ++RouteLinesWritten;
}

// The counts follow the message: depth, units added, buckets, slots with DU, cycle seconds,
// current unit (-1 none) and its ESN key (-1 for a filler or the base).
bool RouteCompiler::Fail(const std::string& message) {
  int keyShown = 0;
  if (currentUnit_ == 0) {
    keyShown = -1;
  } else if (currentUnit_ > 0 && currentUnit_ <= kRouteRadioIds) {
    keyShown = esnTable_[currentUnit_];
  }
  const int unitShown = currentUnit_ == kNone ? -1 : currentUnit_ < 0 ? 0 : currentUnit_;
  return FailPlain(Format("%s on line %d (d:%d;u:%d;b:%d;s:%d;c:%d;u:%d;i:%d)", message.c_str(), line_, depth_,
                          unitsAdded_, bucketsUsed_, slotsUsed_ + duSlots_, cycleSlots_ / 8, unitShown, keyShown));
}

bool RouteCompiler::FailPlain(const std::string& message) {
  // A message longer than 299 characters loses its line feed to the 300-character cap.
  RouteErrorText = Limited(message + "\n");
  failed_ = true;
  return false;
}

void RouteCompiler::Warn(const std::string& message) {
  // Each warning replaces the last, so only the latest is kept.
  RouteWarningText = Format("Warning: %s on line %d\n", message.c_str(), line_);
}

}  // namespace route
