#pragma once
// The editing rules of the setup dialogs: typed frequencies, channels,
// battery thresholds kept in order, and the receive statistics of the
// factory test.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "unitsetup/radio/radio_tables.h"

namespace radio {

constexpr uint32_t kChannelBase = 400000000;

// A typed frequency: with a point, MHz; without, a whole number scaled by
// ten until it lies between 100 and 1000 MHz. Rounded to 6250 Hz. Nothing
// for text that is not a number.
std::optional<uint32_t> ParseRadioFrequency(const std::string& text);
// The surveyor's reading of a typed frequency: whole MHz, and the digits
// after the point scaled to exactly six.
std::optional<uint32_t> ParseSurveyorFrequency(const std::string& text);

struct ChannelPlan {
  uint32_t rangeMin = 0;  // Hz
  uint32_t rangeMax = 0;
  bool wide = false;      // 25 kHz channels, else 12.5 kHz
  bool offset = false;    // 6.25 kHz above the channel
  uint32_t Spacing() const { return wide ? 25000 : 12500; }
  int FirstChannel() const { return static_cast<int>((rangeMin - kChannelBase) / Spacing()); }
  int LastChannel() const { return static_cast<int>((rangeMax - kChannelBase) / Spacing()); }
  int ChannelOf(uint32_t hz) const {
    return hz < kChannelBase ? 0 : static_cast<int>((hz - kChannelBase) / Spacing());
  }
};
struct ChannelResult {
  uint32_t frequency = 0;
  bool clamped = false;
};
// A channel clamped to the band, as a frequency with the offset.
ChannelResult SetChannel(const ChannelPlan& plan, int channel);

// One battery threshold being edited, in tenths of a volt.
enum class Threshold { Good, Warn, Low, Fail };
struct ThresholdValues {
  int good = 0, warn = 0, low = 0, fail = 0;
};
// The value clamped to its limits, then kept above the lower neighbour and
// below the upper one.
int ClampThreshold(Threshold which, int value, const ThresholdValues& current, const BatteryLimits& limits);
// The display correction of thresholds as read.
ThresholdValues CorrectThresholds(ThresholdValues t, const BatteryLimits& limits);
// "%d.%d" of tenths of a volt.
std::string VoltsText(int tenths);
// Volts as typed, in tenths (rounded); nothing when not a number.
std::optional<int> ParseVolts(const std::string& text);
// A rate control's text: "%d" or "Off".
std::string RateText(int value);

// The error statistics of the factory receive test.
class RxStats {
public:
  // Takes the error value 255 - b of a received byte. Returns which texts
  // changed.
  struct Changed {
    bool average = false;
    bool peak = false;
  };
  Changed AddRxSample(uint8_t b);
  // Takes every byte a TAB-started field of a line brings.
  Changed AddLine(const std::string& line);
  void Reset();
  std::string AverageText() const;
  std::string PeakText() const;

private:
  std::array<uint8_t, 128> ring_{};
  unsigned next_ = 0;
  unsigned sum_ = 0;
  unsigned peak_ = 0;
};

}  // namespace radio
