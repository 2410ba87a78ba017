#pragma once
// The unit exports fed with the event CSV and the serial data CSV while the
// converter writes them: each file's tap hands its text over as it goes to
// the file, and one thread of ours forms the unit files' rows from it, so
// that only the files' last pieces are left to read when the pass ends.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/logcsv/csv_row_feed.h"
#include "tools/logcsv/output_file.h"
#include "tools/logcsv/unit_exports.h"

namespace logcsv {

class StreamedExports {
public:
  // Starts the thread; when none can be started, the text is read on the
  // writing thread as it comes instead.
  StreamedExports();
  // Stops the thread, dropping what it has not read.
  ~StreamedExports();
  StreamedExports(const StreamedExports&) = delete;
  StreamedExports& operator=(const StreamedExports&) = delete;

  // Taps for the event CSV and the serial data CSV; every byte of each file
  // must reach its tap, from the header on.
  TextTap& EventTap() { return eventTap_; }
  TextTap& DataTap() { return dataTap_; }

  // After both files are closed: reads what is left, then makes the unit
  // event files and the unit data files. 0 or the exit code of the first
  // failure (its message printed), the event export's before the data
  // export's, as if each file were read after it was written.
  int Finish();

private:
  class Tap final : public TextTap {
  public:
    Tap(StreamedExports& owner, CsvRowFeed& feed) : owner_(owner), feed_(feed) {}
    void Take(const char* text, std::size_t size) override { owner_.Queue(feed_, text, size); }

  private:
    StreamedExports& owner_;
    CsvRowFeed& feed_;
  };
  struct Piece {
    CsvRowFeed* feed = nullptr;
    std::string text;
  };

  void Queue(CsvRowFeed& feed, const char* text, std::size_t size);
  void Run();
  // Waits until every piece handed over is read, then ends the thread.
  void Stop();

  UnitEventExport events_;
  UnitDataExport data_;
  CsvRowFeed eventFeed_{kExportHeaderMark, events_};
  CsvRowFeed dataFeed_{kExportHeaderMark, data_};
  Tap eventTap_{*this, eventFeed_};
  Tap dataTap_{*this, dataFeed_};

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Piece> pieces_;
  std::vector<std::string> spare_;  // read pieces' buffers, to be filled again
  bool stopping_ = false;
  bool dropping_ = false;  // stopping without reading what is left
  std::thread thread_;
};

}  // namespace logcsv
