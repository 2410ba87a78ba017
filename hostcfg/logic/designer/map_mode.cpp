// What the mapping designer fixes when it opens (map_mode.h).
#include "hostcfg/logic/designer/map_mode.h"
#include "hostcfg/logic/text_format.h"

#include <algorithm>
#include <cstdio>

namespace hostcfg {

namespace {


// Page 0 (outputs) reads "Output"; any other page number reads "Input".
const char* Direction(int page) { return page == kPageOutputs ? "Output" : "Input"; }

}  // namespace

const char* IvcVariantName(int variant) {
  switch (variant) {
    case kIvc64: return "64";
    case kIvcPro: return "PRO";
    case kIvcMux: return "MUX";
    default: return "";
  }
}

// Modes 0 to 2 are IVC, 3 parallel, 4 Modbus and 5 Elgal; any other number gets n = 0, so its
// PointCount is 0.
MapMode MakeMapMode(int controlMode, bool playback, int ivcVariant, bool smallModbus) {
  MapMode m;
  m.controlMode = controlMode;
  m.playback = playback;
  // Mode 0 always runs as IVC-MUX, whatever variant is passed. Only mode 0 gets the 8 channels, so
  // its PointCount is 256 * 8 = 2048, while modes 1 and 2 have 256.
  m.ivcVariant = controlMode == 0 ? kIvcMux : ivcVariant;
  switch (controlMode) {
    case 0:
    case 1:
    case 2:
      m.title = FormatText("Tavix Host with IVC-%s", IvcVariantName(m.ivcVariant));
      m.shortName = "IVC";
      m.n = kMuxPoints;
      m.channels = controlMode == 0 ? kIvcMuxChannels : 0;
      break;
    case 3:
      m.title = "Tavix Host with Parallel Control";
      m.shortName = "Parallel";
      m.n = kPlaybackPoints;
      break;
    case 4:
      // n is set before the title because the title prints it, as "Modbus-512" or "Modbus-2560".
      m.n = smallModbus ? 512 : 2560;
      m.title = FormatText("Tavix Host with Modbus-%u", static_cast<unsigned>(m.n));
      m.shortName = "Modbus";
      break;
    case 5:
      m.title = "Tavix Host with Elgal";
      m.shortName = "Elgal";
      m.n = 2;
      break;
    default:
      m.title = "Unsupported Mapping";
      m.shortName = "?";
      m.n = 0;
      break;
  }
  // Playback keeps the controller's shortName and ivcVariant, but replaces the title and has 48
  // points and no channels.
  if (playback) {
    m.title = "Configure Playback";
    m.n = kPlaybackPoints;
    m.channels = 0;
  }
  return m;
}

// The parallel mode is tested before playback, so parallel playback still gets names such as
// "Parallel In5". The outputs page reads "In" there.
std::string DefaultPointName(const MapMode& mode, int page, int point) {
  if (mode.controlMode == 3)
    return FormatText("Parallel %s%d", page == kPageOutputs ? "In" : "Out", point);
  if (mode.playback) return FormatText("Parallel Playback %s %d", Direction(page), point);
  // With MUX, outputs page, point 300: channel 299 / 256 + 1 = 2 and point 299 % 256 + 1 = 44,
  // giving "IVC 2 Output 44".
  if (mode.Mux()) {
    const int channel = (point - 1) / kMuxPoints + 1;
    return FormatText("%s %d %s %d", mode.shortName.c_str(), channel, Direction(page), (point - 1) % kMuxPoints + 1);
  }
  return FormatText("%s %s %d", mode.shortName.c_str(), Direction(page), point);
}

void PointNames::FillDefaults(const MapMode& mode) {
  // An Elgal designer that is not in playback keeps whatever names the tables already hold.
  if (mode.Elgal()) return;
  // The count is capped at the 2560 slots of each table, and both pages are filled.
  const int count = std::min(mode.PointCount(), kMaxPoints);
  for (int page = 0; page < 2; ++page)
    for (int p = 1; p <= count; ++p) names_[page][p - 1] = DefaultPointName(mode, page, p);
}

const std::string& PointNames::Name(int page, int point) const {
  // A static empty string, so the returned reference outlives the call.
  static const std::string kNone;
  if (page < 0 || page > 1 || point < 1 || point > kMaxPoints) return kNone;
  return names_[page][point - 1];
}

bool PointNames::SetName(int page, int point, const std::string& name) {
  if (page < 0 || page > 1 || point < 1 || point > kMaxPoints) return false;
  names_[page][point - 1] = name.substr(0, kNameSlot - 1);
  return true;
}

std::string ElgalPointText(int code) {
  const int index = ElgalIndex(code);
  // Kind 4 splits the index into fours: index 9 on slot 3 gives "3-3-2" (9 / 4 + 1 and 9 % 4 + 1).
  if (ElgalKind(code) == 4) return FormatText("%d-%d-%d", ElgalSlot(code), index / 4 + 1, index % 4 + 1);
  return FormatText("%d-%d", ElgalSlot(code), index + 1);
}

std::string TargetText(const MapMode& mode, int kind, int value) {
  // Only a DI (0) or DO (1) with a nonzero value names a target. The value is one past the point,
  // so v counts from 0.
  if (value == 0 || (kind != 0 && kind != 1)) return "Unused";
  const int v = value - 1;
  const char* dir = kind == 0 ? "Input" : "Output";
  const char* name = mode.shortName.c_str();
  if (mode.ElgalCodes()) return FormatText("Elgal %s %s", ElgalRelay(v) ? "Relay" : "Din", ElgalPointText(v).c_str());
  // The parallel names swap direction: a DI (kind 0) shows "Out" and a DO shows "In".
  if (mode.controlMode == 3) return FormatText("%s %s%d", name, kind == 0 ? "Out" : "In", v + 1);
  // A DO with value 529 gives v = 528, channel 528 / 256 + 1 = 3 and point 528 % 256 + 1 = 17, so
  // "IVC 3 Output 17".
  if (mode.Mux()) return FormatText("%s %d %s %d", name, v / kMuxPoints + 1, dir, v % kMuxPoints + 1);
  return FormatText("%s %s %d", name, dir, v + 1);
}

// Unlike TargetText, there is no Elgal or parallel form: a parallel DO with value 5 reads
// "Parallel Output 5".
std::string FileTargetText(const MapMode& mode, int kind, int value) {
  if (value == 0 || (kind != 0 && kind != 1)) return "Unused";
  const int v = value - 1;
  const char* dir = kind == 0 ? "Input" : "Output";
  if (mode.Mux()) return FormatText("%s %d %s %d", mode.shortName.c_str(), v / kMuxPoints + 1, dir, v % kMuxPoints + 1);
  return FormatText("%s %s %d", mode.shortName.c_str(), dir, v + 1);
}

std::string IoItemText(const MapMode& mode, const sysdef::TreeIoEntry& io) {
  // io.number counts from 0, while the text counts from 1.
  return FormatText("I/O %d [%s] = %s", io.number + 1, sysdef::TreeIoKindName(io.kind),
                TargetText(mode, io.kind, PointValue(io)).c_str());
}

std::string IoListText(int network, const std::string& esn, int card, int ioNumber) {
  return FormatText("%d:%s:%d.%d", network, esn.c_str(), card, ioNumber);
}

}  // namespace hostcfg
