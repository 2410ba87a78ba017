#pragma once
// The one pass over a host log: line by line, each page decoded and
// checked, its records turned into rows of the converter's files.
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/logcsv/csv_text.h"
#include "tools/logcsv/log_format.h"
#include "tools/logcsv/output_file.h"
#include "tools/logcsv/output_names.h"

namespace logcsv {

// The run of the last import, as "logscan.last" names it.
struct LastImport {
  bool known = false;
  std::string date, time;
};

// The files the pass writes. The converter opens the first four; the pass
// makes the diff and error files when the log calls for them.
struct ConverterFiles {
  OutputFile main, event, import, serial, diff, errors;
};

class LogPass {
public:
  LogPass(bool raw, const OutputNames& names, const LastImport& last, ConverterFiles& files);
  // Every line of the log, then a serial block still open. 0, or the exit
  // code of a file that could not be made (its message printed): the pass
  // ends after that line.
  int Run(std::string_view logText);
  bool AllGood() const { return allGood_; }
  // The last import was named but no run header matched it.
  bool NoMatch() const { return matchState_ == 0; }
  // Rows went to the diff file.
  bool NewData() const { return matchState_ == 99; }

private:
  static constexpr std::size_t kMaxSerialBlock = 512;

  // The last data record that gave rows, for telling repeats from conflicts.
  struct LastData {
    bool valid = false;
    uint8_t type = 0;
    RecordStamp stamp;
    int dow = 0;
    uint8_t esn[8] = {};
    uint32_t values[10] = {};
  };
  // A serial data block being gathered from its start and continuation
  // records; its start record gives the rows their fields.
  struct SerialBlock {
    bool open = false;
    uint8_t kind = 0;
    uint8_t nextSequence = 1;
    std::size_t size = 0;
    uint8_t bytes[kMaxSerialBlock] = {};
    uint8_t record[kRecordBytes] = {};
    unsigned page = 0, r = 0;
    RecordStamp stamp;
    int dow = 0;
  };
  struct DataRecord;

  void HandleHeader(std::string_view line);
  void HandlePageLine(std::string_view line);
  void HandleRecord(const uint8_t* rec, unsigned r, int lineError);
  void HandleDataRecord(const uint8_t* rec, unsigned r, int e, const RecordStamp& s, int dow);
  void WriteDataRows(const uint8_t* rec, unsigned r, const RecordStamp& s, int dow, const DataRecord& d);
  void WriteRawDataRow(const uint8_t* rec, unsigned r, int e, const RecordStamp& s, int dow, const DataRecord& d);
  void WriteEvent(const uint8_t* rec, unsigned r, const RecordStamp& s, int dow);
  void DecodeSerialBlock();
  // The record's fields up to and including the unit's ESN: run, record,
  // error and dump.
  void StartRecordRow(unsigned page, unsigned r, std::string_view error, std::string_view dump);
  void AddEsn(const uint8_t* rec);
  void AddStamp(const RecordStamp& s, int dow);
  static void AddStamp(CsvRow& row, std::string_view date, std::string_view time, int dow);
  // Main file rows go to the diff file too once it is open.
  void WriteMain(std::string_view row);

  bool raw_;
  const OutputNames& names_;
  LastImport last_;
  ConverterFiles& files_;
  int rc_ = 0;
  std::string hostHigh_ = "??? ", hostLow_ = "Unknown     ";
  std::string exDate_ = "Unknown    ", exTime_ = "Unknown ";
  CsvRow runFields_;  // host and run, the same for every row until the next header
  int matchState_ = 1;
  unsigned page_ = 0;
  bool allGood_ = true;
  int lastDow_ = 0;
  unsigned importRow_ = 0;
  LastData lastData_;
  SerialBlock block_;
  uint8_t pageBytes_[kPageBytes] = {};
  CsvRow row_;
  CsvRow shared_;  // what the rows of one data record share
};

}  // namespace logcsv
