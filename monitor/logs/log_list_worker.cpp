/*
 * Runs one "log list" exchange with a unit and splits its records into the digital and analog CSV
 * files. LogListRange turns the request into the command's range. Run sends the command, then
 * reads lines until "ok", skipping "tick" lines and lines it cannot match, and checks the shared
 * stop flag before each read. Each matched record updates the SharedStatus text read by the dialog
 * and the stamp that becomes lastStamp when the list ends.
 */
#include "monitor/logs/log_list_worker.h"

#include <cstring>

#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "devicelink/link/reply_scanner.h"
#include "monitor/logs/log_config.h"
#include "monitor/logs/log_list_text.h"

namespace hostlogs {

using devicelink::LinkResult;

namespace {

// The index constants below follow the order of this table.
const devicelink::ReplyKeywordTable& ListKeywords() {
  static const devicelink::ReplyKeywordTable words{"analog", "digital", "ok", "tick"};
  return words;
}
constexpr int kAnalog = 0, kDigital = 1, kOk = 2, kTick = 3;

void HeaderIfEmpty(std::FILE* file, const char* header) {
  // Seeking to the end both measures the file and places the header there. A file that already
  // holds data gets no second header.
  if (!file || std::fseek(file, 0, SEEK_END) != 0) return;
  if (std::ftell(file) == 0) std::fputs(header, file);
}

// Byte by byte against the literal, as the unit's version texts compare.
bool VersionTextAtLeast(const std::string& version, const char* literal) {
  // strcmp orders texts, not numbers: "2.2" and "2.19a" both count as at least "2.19".
  return std::strcmp(version.c_str(), literal) >= 0;
}

}  // namespace

std::string LogListRange(const LogListRequest& r, const std::string& lastStamp) {
  std::string range;
  // The range takes one of three forms: "from - to" for a period, "stamp -" for since-last with a
  // stamp, or "date time" from a date. kListSinceLastNoStamp, and since-last without a stamp,
  // leave it empty.
  if (r.mode == kListPeriod) range = r.fromDate + " " + r.fromTime + " - " + r.toDate + " " + r.toTime;
  else if (r.mode == kListSinceLast && !lastStamp.empty()) range = lastStamp + " -";
  else if (r.mode == kListFromDate && !r.fromDate.empty()) range = r.fromDate + " " + r.fromTime;
  // An empty range becomes "all" only when the version text sorts at or after "2.19". Otherwise
  // the command ends in a bare space.
  if (range.empty() && VersionTextAtLeast(r.unitVersion, "2.19")) range = "all";
  return range;
}

LogListWorker::LogListWorker(devicelink::LinkSession& link, std::FILE* digital, std::FILE* analog,
                             const std::atomic<int>& stop, SharedStatus& status, const LogListTimings& timings)
    : link_(link), digital_(digital), analog_(analog), stop_(stop), status_(status), timings_(timings) {}

int LogListWorker::Run(const LogListRequest& request, std::string& lastStamp) {
  status_.Set("searching last...");
  // As for every listing from a host: its unasked lines are held first.
  if (link_.State().quietOnConnect && link_.Send("quiet") != LinkResult::Ok) return -1;
  const std::string range = LogListRange(request, lastStamp);
  HeaderIfEmpty(digital_, kDigitalHeader);
  HeaderIfEmpty(analog_, kAnalogHeader);
  std::string line;
  // The first line after the command is read and dropped without being checked.
  if (link_.Send("log list " + range) != LinkResult::Ok || link_.ReadLine(line, 128, timings_.lineMs) != LinkResult::Ok)
    return -1;
  // These hold the last record's fields. They stay zero until a record arrives, which is why
  // lastStamp is written only when records_ > 0.
  uint8_t day = 0, month = 0, year = 0, hour = 0, minute = 0;
  for (;;) {
    if (stop_.load() != 0) {
      status_.Set("stopping...");
      (void)link_.Send("log stop");
      (void)link_.Flush();
      // The unit is asked to stop and the link flushed. lastStamp is left untouched on this path.
      return -2;
    }
    if (link_.ReadLine(line, 128, timings_.lineMs) != LinkResult::Ok) return -1;
    const auto& words = ListKeywords();
    if (devicelink::ScanReply(line, "k", &words, {kOk}) == 0) {
      if (records_ > 0) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d %02d:%02d", day, month, year, hour, minute);
        lastStamp = stamp;
      }
      return 0;
    }
    if (devicelink::ScanReply(line, "k", &words, {kTick}) == 0) continue;
    uint8_t d, mo, y, h, mi, net, unit;
    if (devicelink::ScanReply(line, "bbbbbbbk", &words, {&d, &mo, &y, &h, &mi, &net, &unit, kDigital}) == 0) {
      const std::string text = DigitalListLine(line);
      if (!text.empty() && digital_) {
        std::fputs(text.c_str(), digital_);
        std::fputc('\n', digital_);
      }
    } else if (devicelink::ScanReply(line, "bbbbbbbk", &words, {&d, &mo, &y, &h, &mi, &net, &unit, kAnalog}) == 0) {
      const std::size_t a = line.find('a');
      // g is the first 'g' at or after the first 'a', the end of "analog". Its comma is then where
      // FloatWordsToText expects it, while g + 2 skips it for the text copy.
      const std::size_t g = line.find('g', a == std::string::npos ? 0 : a);
      if (a != std::string::npos && g != std::string::npos && analog_) {
        // Unit 0 uses unit 1's flag. The flag chooses float conversion over copying the words as
        // text.
        const int floatUnit = unit == 0 ? 1 : unit;
        std::string rest;
        if (UnitFloatFlags()[static_cast<std::size_t>(floatUnit)]) rest = FloatWordsToText(line.substr(g + 1));
        else if (g + 2 <= line.size()) rest = line.substr(g + 2);
        std::fputs((line.substr(0, a) + rest).c_str(), analog_);
        std::fputc('\n', analog_);
      }
    } else {
      continue;
    }
    // Every matched record counts and moves the stamp, even when its text was empty or its file is
    // absent.
    day = d, month = mo, year = y, hour = h, minute = mi;
    ++records_;
    char status[32];
    // The status shows the same stamp year first, as 20YY/MM/DD-hh:mm.
    std::snprintf(status, sizeof status, "20%02d/%02d/%02d-%02d:%02d", year, month, day, hour, minute);
    status_.Set(status);
  }
}

}  // namespace hostlogs
