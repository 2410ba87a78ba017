#pragma once
// Checking the base radio and programming a route file into its route
// table, either with the base on the line or through a Host v3 that relays
// each route command to it. Window-free: texts for the user come back in
// the results, progress goes to an optional RouteProgress, and the device
// is reached through LinkSession on the program's clock.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "route/route_commands.h"

namespace devicelink {
class LinkSession;
}

namespace route {

// What the opener knows of the connected device.
struct BaseTarget {
  bool hostV3 = false;
  // The host's firmware text ("v3.22.1") and number (major x 65536 + ...).
  std::string hostVersionText;
  uint32_t hostFirmwareNumber = 0;
  // Host v3 only: the route commands' way to the base.
  RouteCommandSink* commands = nullptr;
  RouteProgress* progress = nullptr;
  // Host v3 only: connect and identify again after the host was reset;
  // false when it did not come back. Called without a session held.
  std::function<bool()> reconnect;
};

enum class CheckMode { Full, WaitOnly };

struct CheckResult {
  // Full: the base version (0 failed). Wait-only: -1 when the base is
  // ready, 0 failed.
  int value = 0;
  std::string warning;
};

// How a programming run ended.
struct ProgramOutcome {
  bool success = false;
  // Texts for the user: a warning on failure, information on success.
  std::string text;
  // The run failed in a way that ends the link and closes the dialog; a
  // verification mismatch leaves both.
  bool closeDialog = false;
};

// Host firmware 3.29.26 as the identification numbers it.
constexpr uint32_t kUnsolTwoFirmware = 204058;
// Base versions, major x 256 + minor.
constexpr int kMinimumHostBase = 569;  // v2.57
constexpr int kRouteParentSlots = 257;

class BaseProgrammer {
public:
  explicit BaseProgrammer(BaseTarget target);

  CheckResult CheckBase(CheckMode mode);
  ProgramOutcome ProgramRouteData(const std::string& routeFilePath, int linesWritten);

  // Single steps, each 0 when the link is lost.
  int ClearBaseUnits();
  int ResetBase();
  int WaitForBaseReady(bool alreadyLoaded);
  int SendAddUnit(const std::string& argument);
  int SendRouteUnit(const std::string& argument, bool duAllowed);
  int SendWakeup(const std::string& argument);
  int SendCycle(const std::string& argument);
  // 1 matched, 2 matched with rogue units, -1 mismatch, 0 link lost.
  int VerifyRouteTable();

  int BaseVersion() const { return baseVersion_; }
  void SetBaseVersion(int version) { baseVersion_ = version; }
  int BaseUnit() const { return baseUnit_; }
  int UnitsAdded() const { return unitsAdded_; }
  const std::array<int, kRouteParentSlots>& ParentTable() const { return parents_; }

private:
  // Sends a direct base its command followed by its own CR.
  void SendToBase(devicelink::LinkSession& link, const std::string& text);
  // Reads lines (timeoutMs each) until one holds any of `wanted`; the index
  // of the text found, -1 on a time-out, a lost line or a talker without end.
  int ReadUntil(devicelink::LinkSession& link, std::initializer_list<const char*> wanted, uint32_t timeoutMs,
                std::string* found = nullptr);
  // "show cfg" and its "check" line: the state word, or absent when the link
  // failed. `keep` is the word a line without "." leaves in place (-1: none).
  bool ReadStateLine(devicelink::LinkSession& link, std::string& line);
  void Status(const std::string& text);
  void Range(int steps);
  void Step();

  BaseTarget target_;
  int baseVersion_ = 0;
  int baseUnit_ = 0;
  int unitsAdded_ = 0;
  std::array<int, kRouteParentSlots> parents_{};
};

}  // namespace route
