#pragma once
// The choice lists of the radio compliance and unit setup dialogs, as pure
// functions: what each list offers and how each value is written, so that a
// stored value and a list entry compare as texts.
#include <string>
#include <vector>

namespace ioconfig::settings {

// A frequency in Hz as the lists show it: its digits with "." after the
// third and " MHz" (433062500 -> "433.062500 MHz").
std::string FrequencyText(long long hz);
// The channel raster of a band: from fmin + offset in steps of `step` up to
// fmax inclusive, all in Hz. Empty when a bound or the step is not above 0.
std::vector<long long> FrequencyRaster(long long fminHz, long long fmaxHz, long long stepHz, long long offsetHz);
// A band from its bounds in kHz (six digits): "433.050 - 434.790 MHz".
std::string BandText(int fminKHz, int fmaxKHz);

// Transmit powers in 1-dB steps from 1 mW up to `maxMw` inclusive; empty
// when the maximum is 0 or less.
std::vector<double> PowerSteps(double maxMw);
// "%.1f" below 10 mW, "%.0f" from 10 mW, without the unit ("1.3", "20").
std::string PowerValueText(double mw);

// One tenth-of-a-volt list, from `fromTenths` down to `toTenths` inclusive,
// each written "%.1f"; empty when from is below to.
std::vector<std::string> TenthsDown(int fromTenths, int toTenths);
// Volts rounded to whole tenths.
int ToTenths(double volts);
std::string VoltText(double volts);  // "%.1f"

// The four battery lists, each keeping the thresholds in strict order
// (all in tenths of a volt): Good from the top down to Warn + 0.1, Warn from
// Good - 0.1 to Low + 0.1, Low from Warn - 0.1 to Failed + 0.1, Failed from
// Low - 0.1 to the floor.
struct BatteryLists {
  std::vector<std::string> good, warn, low, failed;
};
BatteryLists MakeBatteryLists(int topTenths, int floorTenths, int good, int warn, int low, int failed);

// Comm-check periods: minutes from min to max in `step`, "%02d:%02d" hours
// and minutes; empty when max is 0 or the step below 1.
std::vector<std::string> CommCheckEntries(int minimum, int maximum, int step);
std::string CommCheckText(int minutes);
// "hh:mm" back to minutes; -1 when the text is no such period.
int CommCheckMinutes(const std::string& text);
// Din reporting values, "Off" for 0; empty when max is 0 or the step below 1.
std::vector<std::string> DinReportingEntries(int minimum, int maximum, int step);
std::string DinReportingText(int value);
// "Off" is 0, else the leading number.
int DinReportingValue(const std::string& text);

// The index of the entry equal to `text`; -1 when none.
int IndexOf(const std::vector<std::string>& entries, const std::string& text);

}  // namespace ioconfig::settings
