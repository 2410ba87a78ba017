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
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace logcsv {

// Appends the field as these rules write it.
void AppendCsvField(std::string& out, std::string_view field);

// A row being written, in room of its own that only grows: a conversion
// writes hundreds of thousands of rows, so numbers are put in place.
class CsvRow {
public:
  void Clear() {
    size_ = 0;
    fields_ = 0;
  }
  CsvRow& Add(std::string_view field);
  CsvRow& AddNumber(uint64_t value) {
    Separator();
    Reserve(kMaxDigits);
    char* at = text_.data() + size_;
    // Most numbers are small: 32-bit digits are the quicker to find.
    char* end = value <= UINT32_MAX ? std::to_chars(at, at + kMaxDigits, static_cast<uint32_t>(value)).ptr
                                    : std::to_chars(at, at + kMaxDigits, value).ptr;
    size_ += static_cast<std::size_t>(end - at);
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
  CsvRow& AddRow(const CsvRow& fields);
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
  static constexpr std::size_t kMaxDigits = 24;
  void Reserve(std::size_t more) {
    if (size_ + more > text_.size()) text_.resize(std::max(2 * text_.size(), size_ + more + 256));
  }
  void Append(std::string_view text) {
    Reserve(text.size());
    text.copy(text_.data() + size_, text.size());
    size_ += text.size();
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
  std::string quoted_;  // a field as written when it is not written as it is
};

// Splits CSV text into rows of fields.
class CsvReader {
public:
  explicit CsvReader(std::string_view text) : text_(text) {}
  // False at the end of the text.
  bool Next(std::vector<std::string>& fields);
  // The same row as views: into the text itself where a field needs no
  // unquoting, else into the reader's own copy. Valid until the next call
  // and while the text lives.
  bool Next(std::vector<std::string_view>& fields);

private:
  // Reads the rest of a field that holds a quote or a lone CR into `field`,
  // up to the comma or row end after it.
  void ReadQuoted(std::string& field);
  bool RowEndsAt(std::size_t at) const;

  std::string_view text_;
  std::size_t pos_ = 0;
  std::deque<std::string> copies_;  // a deque, so that views into it stay valid
  std::vector<std::string_view> views_;
};

// The usual leading-decimal conversion: blanks, a sign, digits; 0 when none.
int64_t LeadingNumber(std::string_view text);

}  // namespace logcsv
