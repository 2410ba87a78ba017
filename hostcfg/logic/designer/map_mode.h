#pragma once
// What the mapping designer fixes when it opens: the controller the host
// drives (its window title, the short name its texts and files use, the
// points per channel and the MUX channels) and the texts an I/O's point
// value is shown as. An I/O's point value is 0 when unmapped, else the
// controller point counted from 1 ((channel - 1) * 256 + point with IVC
// MUX) or, with Elgal cards, the Elgal point code plus 1.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sysdef/tree/system_tree.h"

namespace hostcfg {

// The shared three-way setting of the IVC controller.
enum IvcVariant : int { kIvc64 = 0, kIvcPro = 1, kIvcMux = 2 };
const char* IvcVariantName(int variant);  // "64", "PRO", "MUX"; "" outside

constexpr int kPageOutputs = 0;
constexpr int kPageInputs = 1;
constexpr int kMaxPoints = 2560;       // the name tables' room
constexpr int kNameSlot = 30;          // 29 characters and a terminating zero
constexpr int kPlaybackPoints = 48;
constexpr int kMuxPoints = 256;
constexpr int kIvcMuxChannels = 8;

struct MapMode {
  int controlMode = -1;
  bool playback = false;
  int ivcVariant = kIvcMux;
  std::string title;
  std::string shortName;
  int n = 0;         // points per channel
  int channels = 0;  // MUX channels, 0 without

  bool Elgal() const { return controlMode == 5 && !playback; }
  bool ElgalCodes() const { return controlMode == 5; }
  bool Mux() const { return channels > 0; }
  // Points a point value may name: N, or every channel's with MUX.
  int PointCount() const { return Mux() ? n * channels : n; }
};

MapMode MakeMapMode(int controlMode, bool playback, int ivcVariant, bool smallModbus);

// A mapped DI or DO is a "DI"/"DO" kind (0 or 1); the rest are never offered.
inline bool Mappable(const sysdef::TreeIoEntry& io) { return io.kind == 0 || io.kind == 1; }
// The point value lives in the entry's first monitor word, where the v1
// monitor engine reads and writes it.
inline int PointValue(const sysdef::TreeIoEntry& io) { return static_cast<int>(io.monitor[0]); }
inline void SetPointValue(sysdef::TreeIoEntry& io, int value) { io.monitor[0] = value; }

// The default name of point `point` (counted from 1) of a page's table, with
// MUX `point` runs over the channels ((c - 1) * 256 + p).
std::string DefaultPointName(const MapMode& mode, int page, int point);

// The two name tables of the designer.
class PointNames {
public:
  void FillDefaults(const MapMode& mode);
  // Empty outside 1..kMaxPoints.
  const std::string& Name(int page, int point) const;
  // Keeps at most 29 characters; false (nothing stored) outside 1..kMaxPoints.
  bool SetName(int page, int point, const std::string& name);

private:
  std::array<std::vector<std::string>, 2> names_{std::vector<std::string>(kMaxPoints), std::vector<std::string>(kMaxPoints)};
};

// Elgal point codes.
constexpr int kElgalRelayBit = 0x4000;
constexpr int kElgalUsedBit = 0x8000;
inline int ElgalSlot(int code) { return (code >> 8) & 7; }
inline int ElgalKind(int code) { return ((code >> 11) & 7) + 1; }
inline int ElgalIndex(int code) { return code & 0xFF; }
inline bool ElgalRelay(int code) { return (code & kElgalRelayBit) != 0; }
// "3-12", or "3-2-4" (slot, RTU, point) on a CRTU card.
std::string ElgalPointText(int code);

// The target an I/O item shows: "Unused", "IVC 3 Output 17", "Parallel In5",
// "Elgal Relay 3-12".
std::string TargetText(const MapMode& mode, int kind, int value);
// The target a map file holds (a parallel DO is an "Output" there).
std::string FileTargetText(const MapMode& mode, int kind, int value);
// "I/O 1 [DO] = IVC 3 Output 17".
std::string IoItemText(const MapMode& mode, const sysdef::TreeIoEntry& io);
// "1:0123456789ABCDEF:2.3" as the free and activated lists show an I/O.
std::string IoListText(int network, const std::string& esn, int card, int ioNumber);

}  // namespace hostcfg
