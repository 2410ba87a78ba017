#pragma once
// What the surveyor monitor measures: the RSSI noise floor as histograms,
// the carrier-sense monitor's totals as a test history and a one-week
// minute history, and BER tests at stepped power with their recording and
// statistics. The worker writes it and the dialog reads it; both hold
// Lock() while they do.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "monitor/engine/common/listing_source.h"

namespace monitor {

struct SurveyorThreadParams;

constexpr int kMinuteRing = 10080;  // one week of minutes
constexpr int kTestRing = 192;
constexpr int kRssiBins = 256;
constexpr int kBerSteps = 32;
constexpr int kBerRows = 65536;
constexpr int kErrorThreshold = 9;

struct RingEntry {
  int time = 0;      // minute history: the minute in seconds; test history: the test duration
  int csTenths = 0;  // carrier-sense duration in tenths of a second
  int pulses = 0;
};

struct BerRow {
  int time = 0;
  std::array<uint8_t, 2> firstFail{0xFF, 0xFF};  // base, remote; 0xFF none
  std::array<uint32_t, 2> recovered{};
  std::array<uint32_t, 2> failures{};
  uint32_t redraw = 0;
};

struct BerStat {
  int sum = 0, count = 0;
  int16_t minimum = 30000, maximum = -30000;
  int16_t hits = 0;
};

// Step values as the surveyor last reported them.
enum BerValue { kBaseErrors = 0, kBaseDbm = 1, kRemoteErrors = 2, kRemoteDbm = 3 };
enum BerState { kBerIdle = 0, kBerRunning = 1, kBerTimedOut = 2, kBerRefused = 3 };

class SurveyorMeasurement {
public:
  SurveyorMeasurement();
  ~SurveyorMeasurement();
  SurveyorMeasurement(const SurveyorMeasurement&) = delete;
  SurveyorMeasurement& operator=(const SurveyorMeasurement&) = delete;

  std::mutex& Lock() { return mutex_; }

  // The carrier-sense results start again; the dialog's cursors go to the tails.
  void ResetCsData();
  // One reply line. Queues what the surveyor asks for (the command ring).
  void ParseLine(const std::string& line, SurveyorThreadParams& p);
  // Lines until a read times out (each 400 ms); the read status is kept.
  void ParseReplies(ListingSource& lines, SurveyorThreadParams& p);
  bool StartBerRecording();
  void FreeBerRecording();
  void EndBerRow();
  void AddStat(int quantity, int step, int value, bool hit);
  void PushMinute(int time, int csTenths, int pulses);
  void ResampleToMinutes();
  // A line of SurveyorLog.txt (after a local-time stamp); no file when logPath is "".
  void LogLine(const std::string& text);

  // --- guarded by Lock() ---
  std::time_t lastBerStart = 0, recordingStart = 0;
  int unanswered = 0;
  // The BER recording: rows and [steps][kBerRows] matrices; empty when off.
  std::vector<BerRow> rows;
  std::vector<uint16_t> baseErrors, remoteErrors;
  std::vector<int8_t> baseDbm, remoteDbm;
  std::array<std::array<BerStat, kBerSteps>, 4> stats{};
  std::array<std::array<int, 4>, kBerSteps> stepValues{};
  std::string batteryText, temperatureText;
  int lowestStep = 0, highestStep = 0, currentRow = 0;
  int temperature = 0;
  int sampleTotal = 0;
  int recommended = -100;
  std::array<int, kRssiBins> current{}, longTerm{};
  std::vector<RingEntry> minutes = std::vector<RingEntry>(kMinuteRing);
  int minuteHead = 0, minuteTail = 0;
  std::vector<RingEntry> tests = std::vector<RingEntry>(kTestRing);
  int testHead = 0, testTail = 0;
  int testLevel = 0, testDuration = 0, pulses = 0, csTenths = 0;
  RingEntry previous;
  int nextMinuteMark = 0;
  bool restart = true;
  int battery = 0;  // millivolts
  long frequency = 0;
  int dbmLimit = 10, maximum = 0;
  // The dialog's read positions in the two rings.
  int testCursor = 0, minuteCursor = 0;
  bool loggedOn = false;
  int readStatus = 0;
  bool started = false;
  bool csActive = false;
  bool refreshRequest = false;
  bool recordingOn = false;
  bool counting = false;
  int unitState = 0;
  int berState = kBerIdle;
  bool redraw = false;
  std::string logPath;

private:
  void BerResult(const std::string& line, SurveyorThreadParams& p);
  void TestResult(const std::string& line, SurveyorThreadParams& p);
  std::mutex mutex_;
};

}  // namespace monitor
