#pragma once
// CSV text that arrives in pieces, turned into rows as soon as they are
// complete. The rows are those a reader of the whole text finds: a piece may
// end anywhere, even inside a quoted field or between CR and LF.
#include <string>
#include <string_view>
#include <vector>

namespace logcsv {

// Where the rows of a fed text go.
class CsvRowSink {
public:
  // Called once: with the header row (the first row with a field that
  // contains the feed's mark), or at the end with no fields when the text
  // has none. Rows before the header are not passed on.
  virtual void Columns(const std::vector<std::string_view>& header) = 0;
  // Every row after the header, in order. The views last for the call.
  virtual void Row(const std::vector<std::string_view>& fields) = 0;

protected:
  ~CsvRowSink() = default;
};

class CsvRowFeed {
public:
  CsvRowFeed(std::string headerMark, CsvRowSink& sink) : mark_(std::move(headerMark)), sink_(sink) {}
  // Passes on every row the text completes; the rest waits for more.
  void Feed(std::string_view text);
  // The text has ended: what waits is its last row.
  void End();

private:
  // Passes on the rows of text that ends where a row ends.
  void Rows(std::string_view text);

  std::string mark_;
  CsvRowSink& sink_;
  bool headerFound_ = false;
  std::string pending_;  // the start of a row not yet complete
  bool pendingQuoted_ = false;  // whether pending_ ends inside quotes
  std::vector<std::string_view> fields_;
};

}  // namespace logcsv
