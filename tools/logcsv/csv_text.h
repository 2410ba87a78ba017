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
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace logcsv {

bool IsPlainNumber(std::string_view text);
// Whether the field is written otherwise than as it is.
bool NeedsQuotes(std::string_view field);
void AppendCsvField(std::string& out, std::string_view field);

// Rows are built in a buffer of the row's own that only grows, since a
// converter writes hundreds of thousands of them: numbers and plain fields
// are put in place without a call per character or per field.
class CsvRow {
public:
  void Clear() {
    size_ = 0;
    fields_ = 0;
  }
  CsvRow& Add(std::string_view field);
  CsvRow& Add(const char* field) { return Add(std::string_view(field)); }
  CsvRow& Add(const std::string& field) { return Add(std::string_view(field)); }
  CsvRow& AddNumber(uint64_t value) {
    Separator();
    Reserve(kMaxDigits);
    char* at = text_.data() + size_;
    size_ += static_cast<std::size_t>(std::to_chars(at, at + kMaxDigits, value).ptr - at);
    return *this;
  }
  CsvRow& AddSigned(int64_t value);
  CsvRow& AddHex(uint64_t value);  // upper case, no padding
  CsvRow& AddEmpty(int count = 1) {
    for (int i = 0; i < count; ++i) Separator();
    return *this;
  }
  // Each comma-separated part of the text as a field of its own (headers).
  CsvRow& AddSplit(std::string_view commaList);
  // The fields of another row, already written by these rules.
  CsvRow& AddRow(const CsvRow& fields) {
    if (fields.fields_ == 0) return *this;
    Separator();
    Append(fields.text_.data(), fields.size_);
    fields_ += fields.fields_ - 1;
    return *this;
  }
  int FieldCount() const { return fields_; }
  // The fields written so far, separated by commas.
  std::string_view Text() const { return std::string_view(text_.data(), size_); }
  // Characters written so far, before Finish.
  std::size_t Length() const { return size_; }
  // The row as it is now, to go back to: rows that share their first fields
  // write those once.
  struct Mark {
    std::size_t size = 0;
    int fields = 0;
  };
  Mark Here() const { return {size_, fields_}; }
  void BackTo(Mark mark) {
    size_ = mark.size;
    fields_ = mark.fields;
  }
  // The row text padded to `width` fields, with its "\n"; valid until the
  // row changes.
  std::string_view Finish(int width);

private:
  static constexpr std::size_t kMaxDigits = 20;
  void Reserve(std::size_t more) {
    if (size_ + more > text_.size()) Grow(more);
  }
  void Grow(std::size_t more);
  void Append(const char* text, std::size_t count) {
    Reserve(count);
    if (count != 0) __builtin_memcpy(text_.data() + size_, text, count);
    size_ += count;
  }
  void Separator() {
    if (fields_++ > 0) {
      Reserve(1);
      text_[size_++] = ',';
    }
  }
  std::string text_;  // its size is the room; size_ is the row's length
  std::size_t size_ = 0;
  int fields_ = 0;
  std::string quoted_;  // a field that needs quotes, before it is appended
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
  // Reads on from a quote or a lone CR to the field's end; true when the row
  // (or the text) ends with it.
  bool FinishField(FieldSpan& field);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string unquoted_;
  std::vector<std::pair<std::size_t, FieldSpan>> copied_;  // field index and where
  std::vector<std::string_view> views_;
};

// The usual leading-decimal conversion: blanks, a sign, digits; 0 when none.
int64_t LeadingNumber(std::string_view text);

}  // namespace logcsv
