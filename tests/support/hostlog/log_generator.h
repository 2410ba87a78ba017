#pragma once
// Writes host log download files (header lines and page lines of 528-byte
// pages) and keeps its own list of what every record must become in the
// converter's CSV files. A simulated host serves the same pages.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport::hostlog {

struct Stamp {
  int year = 2024, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;  // seconds even for data records
};

// One row the converter must write: the file ("main", "event", "serial",
// "import") and the columns the generator knows, by header name.
struct ExpectedRow {
  std::string file;
  std::map<std::string, std::string> columns;
};

struct ExpectedError {
  unsigned page = 0;
  int error = 0;
};

struct GeneratedSerialItem {
  uint8_t address = 1;
  uint8_t variety = 33;   // kinds 2 and 3
  uint8_t cardIo = 64;    // kinds 2 and 3
  uint8_t control = 0, function = 0, userHigh = 0, userLow = 0;  // kind 3
  std::vector<uint8_t> data;
};

enum class PageFault { kNone, kBadCrc, kMissingEquals, kBadClosingWord, kBadDigit };

// The page line of a page with the given 522 record bytes: "%4u=" and its
// 528 bytes in hexadecimal, its CRC and closing word changed by the given
// bits (none: valid checks).
std::string PageLine(unsigned page, const uint8_t* records, uint16_t crcFlip = 0, uint16_t closingFlip = 0);

class LogGenerator {
public:
  // hostEsn: the host's 16-digit ESN text.
  explicit LogGenerator(std::string hostEsn, unsigned firstPage = 1);

  // A header line for a download run started at that local time; the
  // current page is closed first.
  void StartRun(const Stamp& localStart);

  // Data records (types 0 to 3): values of the channels set in `channels`
  // (bit i = channel i), in channel order; durationBytes likewise (types 1
  // and 2). Returns the record's "page.r".
  std::string AddData(uint8_t type, uint8_t subtype, const std::string& esn, const Stamp& s, uint16_t channels,
                      const std::vector<uint32_t>& values, const std::vector<uint8_t>& durationBytes = {},
                      uint16_t extra = 0, bool flagBit15 = false, uint8_t fqual = 0, uint8_t tqual = 0);
  // A data record the converter must drop or refuse (no rows expected).
  void AddDataWithoutRows(uint8_t type, uint8_t subtype, const std::string& esn, const Stamp& s, uint16_t channels,
                          const std::vector<uint32_t>& values);
  // A count-down time word of 0 (hour 24): dropped.
  void AddDataAtMidnightOverflow(const std::string& esn, const Stamp& s);

  void AddPowerUp(const std::string& esn, const Stamp& s, uint8_t major, uint8_t minor, const std::string& letters,
                  uint16_t boots, uint32_t timestamp);
  void AddAlarm(const std::string& esn, const Stamp& s, uint16_t code, const std::vector<uint32_t>& words32,
                const std::vector<uint16_t>& words16, const std::vector<uint8_t>& bytes,
                const std::vector<std::string>& texts);
  void AddRadioStatistics(const std::string& esn, const Stamp& s, uint8_t subtype, uint16_t drops, uint16_t online,
                          uint16_t offline, uint8_t arecs, uint8_t temperatureByte, int8_t rssi, int8_t rxRssi,
                          uint16_t vbatt, uint8_t status, uint16_t rxWord, uint16_t latWord);
  void AddLogon(const std::string& esn, const Stamp& s, uint8_t id, uint8_t master, uint8_t bucket);
  void AddReason(const std::string& esn, const Stamp& s, uint8_t code);
  void AddClockEvent(const Stamp& s, uint8_t subtype);
  void AddUnknownType(const std::string& esn, const Stamp& s, uint8_t type);
  // An event whose packed hour is 25: dropped.
  void AddEventOutOfRange(const std::string& esn, const Stamp& s);
  // A serial data block of kind 1 to 3; items beyond the 40 bytes of the
  // start record go into continuation records.
  void AddSerialBlock(const std::string& esn, const Stamp& s, uint8_t kind, const std::vector<GeneratedSerialItem>& items);
  void AddEmptySlot();

  // The page being filled gets this fault when it is closed.
  void SetPageFault(PageFault fault) { pageFault_ = fault; }
  // Closes the current page (empty slots fill it).
  void ClosePage();

  // The file text (CR LF line ends); closes the current page.
  std::string Text();
  bool WriteLog(const std::string& path);
  const std::vector<ExpectedRow>& Expected();
  const std::vector<ExpectedError>& ExpectedErrors();
  // The expected rows and errors as JSON for the CSV checking script.
  bool WriteExpected(const std::string& path);
  unsigned CurrentPage() const { return page_; }

  // A long mixed log: runs, data of every type, events, serial blocks.
  void FillMixed(unsigned pages, uint32_t seed);
  // A run with records of every kind for units 0769000000001001 and
  // 0769000000001002, pages with a wrong CRC, without "=" and with a bad
  // digit, and records the converter must drop; then, when asked, a second
  // run of 40 mixed pages.
  void FillEveryKind(bool withMixedRun);

  static int DayOfWeek(int year, int month, int day);

private:
  struct Pending {
    ExpectedRow row;
    bool survivesMissingEquals = true;
  };
  uint8_t* NewRecord(uint8_t type, uint8_t subtype, const std::string& esn);
  std::string Slot() const;
  void PutPackedStamp(uint8_t* rec, const Stamp& s);
  void PutCountdownStamp(uint8_t* rec, const Stamp& s);
  // The columns every row of a record has: the host, the export's time, the
  // record's slot, no error.
  ExpectedRow RecordRow(const char* file) const;
  ExpectedRow EventRow(uint8_t type, uint8_t subtype, const std::string& esn, const Stamp& s, const std::string& event);
  void Expect(ExpectedRow row, bool survivesMissingEquals = true);

  std::string hostEsn_;
  std::string exDate_ = "Unknown    ", exTime_ = "Unknown ";
  unsigned page_;
  unsigned pagesClosed_ = 0;
  std::vector<uint8_t> pageBytes_;  // the records of the page being filled
  std::vector<Pending> pagePending_;
  PageFault pageFault_ = PageFault::kNone;
  std::vector<std::string> lines_;
  std::vector<ExpectedRow> expected_;
  std::vector<ExpectedError> errors_;
  unsigned importRow_ = 0;
};

}  // namespace testsupport::hostlog
