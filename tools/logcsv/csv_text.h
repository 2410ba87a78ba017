#pragma once
// The one way the converter writes and reads CSV text.
//
// Writing: a field is enclosed in double quotes (inner quotes doubled) when it
// holds a comma, a quote, CR or LF. A field that starts with '=', '+', '-' or
// '@' and is not a plain number (optional sign, digits, optional fraction) is
// written as text: a single quote is put before it inside double quotes, so a
// spreadsheet never evaluates it. Numbers such as -12.5 stay as they are.
// Every row is padded with empty fields to its file's column count, and
// ends with "\n".
//
// Reading: quoted fields (with doubled quotes and line breaks inside) are
// understood; a row ends at LF or CR LF outside quotes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace logcsv {

bool IsPlainNumber(std::string_view text);
void AppendCsvField(std::string& out, std::string_view field);

class CsvRow {
public:
  void Clear() {
    text_.clear();
    fields_ = 0;
  }
  CsvRow& Add(std::string_view field);
  CsvRow& Add(const char* field) { return Add(std::string_view(field)); }
  CsvRow& Add(const std::string& field) { return Add(std::string_view(field)); }
  CsvRow& AddNumber(uint64_t value);
  CsvRow& AddSigned(int64_t value);
  CsvRow& AddHex(uint64_t value);  // upper case, no padding
  CsvRow& AddEmpty(int count = 1);
  // Each comma-separated part of the text as a field of its own (headers).
  CsvRow& AddSplit(std::string_view commaList);
  // The fields of another row, already written by these rules.
  CsvRow& AddRow(const CsvRow& fields);
  int FieldCount() const { return fields_; }
  // Characters written so far, before Finish.
  std::size_t Length() const { return text_.size(); }
  // The row text padded to `width` fields, with its "\n".
  const std::string& Finish(int width);

private:
  void Separator();
  std::string text_;
  int fields_ = 0;
};

// Splits CSV text into rows of fields.
class CsvReader {
public:
  explicit CsvReader(std::string_view text, std::size_t from = 0) : text_(text), pos_(from) {}
  // False at the end of the text. The strings of `fields` are reused, so a
  // loop over many rows allocates next to nothing.
  bool Next(std::vector<std::string>& fields);
  // The same row as views: into the text itself where a field needs no
  // unquoting, else into the reader's own storage. Valid until the next call
  // and while the text lives.
  bool Next(std::vector<std::string_view>& fields);
  // Where the next row starts.
  std::size_t Position() const { return pos_; }

private:
  // Where a field's characters are: a piece of the text, or a copy in
  // unquoted_ once quoting split it into several pieces.
  struct FieldSpan {
    std::size_t begin = 0, size = 0;
    bool copied = false;
  };
  void AppendPiece(FieldSpan& field, std::size_t from, std::size_t count);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string unquoted_;
  std::vector<FieldSpan> spans_;
  std::vector<std::string_view> views_;
};

// The usual leading-decimal conversion: blanks, a sign, digits; 0 when none.
int64_t LeadingNumber(std::string_view text);

}  // namespace logcsv
