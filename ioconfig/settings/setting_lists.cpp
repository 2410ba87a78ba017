/*
 * Pure text builders and parsers for the setting choice lists. The same formatter writes each list
 * entry and the text compared with a stored value, so the two match only when both go through it.
 */
#include "ioconfig/settings/setting_lists.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ioconfig::settings {

std::string FrequencyText(long long hz) {
  std::string digits = std::to_string(hz);
  if (digits.size() > 3) digits.insert(3, ".");
  return digits + " MHz";
}

std::vector<long long> FrequencyRaster(long long fminHz, long long fmaxHz, long long stepHz, long long offsetHz) {
  std::vector<long long> raster;
  // A step above 0 keeps the loop finite. The offset shifts the first channel up from fmin.
  if (fminHz <= 0 || fmaxHz <= 0 || stepHz <= 0) return raster;
  for (long long f = fminHz + offsetHz; f <= fmaxHz; f += stepHz) raster.push_back(f);
  return raster;
}

std::string BandText(int fminKHz, int fmaxKHz) {
  auto mhz = [](int khz) {
    std::string digits = std::to_string(khz);
    // Takes the first three digits as MHz and up to the next three as the fraction, so 433050 kHz
    // reads "433.050".
    return digits.substr(0, 3) + "." + (digits.size() > 3 ? digits.substr(3, 3) : std::string());
  };
  return mhz(fminKHz) + " - " + mhz(fmaxKHz) + " MHz";
}

std::vector<double> PowerSteps(double maxMw) {
  std::vector<double> steps;
  for (int k = 0;; ++k) {
    // 10^(k/10) mW is k dB above 1 mW. With a maximum of 20 the list runs 1, 1.26, 1.58 ... 19.95
    // (k = 13), which is 14 entries, and k = 14 (25.1) stops it.
    const double p = k == 0 ? 1.0 : std::pow(10.0, k / 10.0);
    if (p > maxMw) break;
    steps.push_back(p);
  }
  return steps;
}

std::string PowerValueText(double mw) {
  char text[32];
  std::snprintf(text, sizeof text, mw < 10.0 ? "%.1f" : "%.0f", mw);
  return text;
}

int ToTenths(double volts) { return static_cast<int>(std::lround(volts * 10.0)); }

std::string VoltText(double volts) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", volts);
  return text;
}

std::vector<std::string> TenthsDown(int fromTenths, int toTenths) {
  std::vector<std::string> entries;
  for (int t = fromTenths; t >= toTenths; --t) entries.push_back(VoltText(t / 10.0));
  return entries;
}

BatteryLists MakeBatteryLists(int topTenths, int floorTenths, int good, int warn, int low, int failed) {
  BatteryLists lists;
  // With top 150, good 130, warn 120, low 110, failed 105 and floor 100: Good offers 15.0-12.1,
  // Warn 12.9-11.1, Low 11.9-10.6 and Failed 10.9-10.0. No list reaches a neighbour's current
  // value.
  lists.good = TenthsDown(topTenths, warn + 1);
  lists.warn = TenthsDown(good - 1, low + 1);
  lists.low = TenthsDown(warn - 1, failed + 1);
  lists.failed = TenthsDown(low - 1, floorTenths);
  return lists;
}

std::string CommCheckText(int minutes) {
  char text[32];
  // 90 minutes become "01:30".
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
  return text;
}

std::vector<std::string> CommCheckEntries(int minimum, int maximum, int step) {
  std::vector<std::string> entries;
  if (maximum == 0 || step < 1) return entries;
  for (int m = minimum; m <= maximum; m += step) entries.push_back(CommCheckText(m));
  return entries;
}

int CommCheckMinutes(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return -1;
  char* end = nullptr;
  const long hours = std::strtol(text.c_str(), &end, 10);
  // Hours must end exactly at the colon and minutes at the end of the text: "01:30" gives 90,
  // while "1h:30" and "01:30x" give -1.
  if (end != text.c_str() + colon) return -1;
  const long minutes = std::strtol(text.c_str() + colon + 1, &end, 10);
  if (*end != '\0' || hours < 0 || minutes < 0) return -1;
  return static_cast<int>(hours * 60 + minutes);
}

std::string DinReportingText(int value) { return value == 0 ? std::string("Off") : std::to_string(value); }

std::vector<std::string> DinReportingEntries(int minimum, int maximum, int step) {
  std::vector<std::string> entries;
  if (maximum == 0 || step < 1) return entries;
  for (int v = minimum; v <= maximum; v += step) entries.push_back(DinReportingText(v));
  return entries;
}

// Any other text gives atoi's leading number, or 0 when it has none.
int DinReportingValue(const std::string& text) { return text == "Off" ? 0 : std::atoi(text.c_str()); }

int IndexOf(const std::vector<std::string>& entries, const std::string& text) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == text) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace ioconfig::settings
