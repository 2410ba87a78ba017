#pragma once
// The pass over a host log's lines that turns records into rows. Several
// walkers share it: each keeps the whole state of the pass (run, last data
// record, open serial block, diff and error files) over every line, but
// forms the rows of every walkers-th stretch only; the stretches are written
// in log order, so the files are as one walker would have made them.
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/logcsv/background_writer.h"
#include "tools/logcsv/batch_output.h"
#include "tools/logcsv/converter.h"
#include "tools/logcsv/csv_text.h"
#include "tools/logcsv/log_format.h"
#include "tools/logcsv/output_file.h"
#include "tools/logcsv/output_names.h"
#include "tools/logcsv/page_lines.h"

namespace logcsv {

// The run of the last import, as "logscan.last" names it.
struct LastImport {
  bool known = false;
  std::string date, time;
};

constexpr std::size_t kMaxSerialBlock = 512;

// The last data record that gave rows, for telling repeats from conflicts.
struct LastData {
  bool valid = false;
  uint8_t type = 0;
  RecordStamp stamp;
  int dow = 0;
  uint8_t esn[8] = {};
  uint32_t values[10] = {};
};

// A data record's fields as read from its bytes.
struct DataRecord {
  uint8_t type = 0, subtype = 0;
  uint16_t flags = 0, extra = 0;
  uint8_t tqual = 0, fqual = 0;
  uint32_t values[10] = {};
  unsigned durations[10] = {};
};

// A serial data block being gathered from its start and continuation records.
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

// The files every walker over the log writes to, in the order of the log.
struct ConverterFiles {
  explicit ConverterFiles(unsigned writerLanes) : writer(writerLanes) {}
  BackgroundWriter writer;  // first, so that it outlives the files
  OutputFile diff;          // before main, which copies into it until main is closed
  OutputFile main, event, import, serial, errors;
};

// Walks the log's lines and forms the rows of the stretches it is given;
// several walkers, each keeping the whole state of the pass, share the work.
class LogWalker {
public:
  LogWalker(bool raw, const OutputNames& names, const LastImport& last, ConverterFiles& files);
  // Walks every line, forming the rows of every walkers-th stretch from
  // `walker` on and writing them when their turn comes.
  void Walk(PageLines& lines, unsigned walker, unsigned walkers, WriteOrder& order);
  // The exit code of a file that could not be made during the walk, or 0.
  int Failure() const { return walkRc_; }
  // After every line: writes the rows of a serial block still open; 0 or
  // the exit code of a file that could not be made.
  int FinishLog();
  bool AllGood() const { return allGood_; }
  // The last import was named but no run header matched it.
  bool NoMatch() const { return matchState_ == 0; }
  // Rows went to the diff file.
  bool NewData() const { return matchState_ == 99; }

private:
  bool WriteInTurn(std::size_t stretch, PageLines& lines, WriteOrder& order);
  // Where rows go: the stretch's texts, or the files themselves when the
  // walker is alone.
  void Emit(OutputTarget target, std::string_view text);
  void WriteToFile(OutputTarget target, std::string_view text);
  void Opening(OutputOpening what);
  char* MainRoom(std::size_t more);
  void MainExtend(const char* end);
  // Makes a file the pass opens on its way: 0 or the exit code.
  int OpenOutput(OutputOpening what);
  // Writes what the stretch formed: 0 or the exit code of a file that
  // could not be made.
  int WriteStretch();
  void HandleHeader(const std::string& line);
  void HandlePageLine(const PageLine& line);
  void HandleRecord(const uint8_t* rec, unsigned r, int lineError);
  void HandleDataRecord(const uint8_t* rec, unsigned r, int e, const RecordStamp& s, int dow);
  void FormDataRows(const uint8_t* rec, unsigned r, const RecordStamp& s, int dow, const DataRecord& d);
  void FormRawDataRow(const uint8_t* rec, unsigned r, int e, const RecordStamp& s, int dow, const DataRecord& d);
  void HandleEvent(const uint8_t* rec, unsigned r, const RecordStamp& s, int dow);
  void DecodeSerialBlock();
  // The fields every record row starts with, up to the unit's ESN.
  void AddRunFields(CsvRow& row) const;
  void AddEventPrefix(CsvRow& row, const uint8_t* rec, unsigned page, unsigned r, const RecordStamp& s, int dow,
                      bool hostEsn) const;
  void AddDow(CsvRow& row, int dow) const;
  void UpdateRunFields();

  bool raw_;
  OutputNames names_;
  ConverterFiles* files_;
  LastImport last_;
  std::string hostHigh_ = "??? ", hostLow_ = "Unknown     ";
  std::string exDate_ = "Unknown    ", exTime_ = "Unknown ";
  int matchState_ = 1;
  bool diffOpen_ = false, errorsOpen_ = false;
  unsigned page_ = 0;
  bool allGood_ = true;
  int lastDow_ = 0;
  RecordStamp dowDay_{.year = -1};  // the day dowOfDay_ belongs to
  int dowOfDay_ = 0;
  unsigned importRow_ = 0;
  LastData lastData_;
  SerialBlock block_;
  bool forming_ = true;  // the rows of the current stretch are this walker's to form
  bool direct_ = false;  // alone: rows go straight to the files
  BatchOutput stretch_;  // what the current stretch adds to the files
  int walkRc_ = kExitOk;
  CsvRow row_;
  CsvRow runFields_;   // host and run, the same for every row until the next header
};

}  // namespace logcsv
