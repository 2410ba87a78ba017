/*
 * CsvRow writes fields into a buffer that only grows, and CsvReader splits CSV text back into
 * rows. Both use one table of the four characters that force quoting. The writer sends a field
 * through AppendCsvField only when the field needs quoting. The reader scans plain characters
 * quickly and hands a field to ReadQuoted only when it meets a quote or a lone CR.
 */
#include "tools/logcsv/csv_text.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace logcsv {

namespace {

constexpr auto kNeedsQuotes = [] {
  std::array<bool, 256> table{};
  table[','] = table['"'] = table['\r'] = table['\n'] = true;
  return table;
}();

// A number (optional sign, digits, optional fraction) is written as it is.
bool IsPlainNumber(std::string_view t) {
  // "-12.5", "1." and ".5" count as numbers; "-", "." and "1e5" do not, since a digit is required
  // and nothing may follow the digits.
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  return digits > 0 && i == t.size();
}

bool IsFormula(std::string_view field) {
  return !field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@') &&
         !IsPlainNumber(field);
}

bool WrittenAsIs(std::string_view field) {
  return !IsFormula(field) &&
         std::none_of(field.begin(), field.end(), [](char c) { return kNeedsQuotes[static_cast<unsigned char>(c)]; });
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view field) {
  if (WrittenAsIs(field)) {
    out.append(field);
    return;
  }
  out.push_back('"');
  // A formula-like field such as =A1 comes out as "'=A1", quoted even without a special character.
  if (IsFormula(field)) out.push_back('\'');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

CsvRow& CsvRow::Add(std::string_view field) {
  Separator();
  if (WrittenAsIs(field)) {
    Append(field);
  } else {
    quoted_.clear();
    AppendCsvField(quoted_, field);
    Append(quoted_);
  }
  return *this;
}

CsvRow& CsvRow::AddSigned(int64_t value) {
  Separator();
  char digits[kMaxDigits];
  Append(std::string_view(digits, std::to_chars(digits, digits + sizeof digits, value).ptr));
  return *this;
}

CsvRow& CsvRow::AddHex(uint64_t value) {
  Separator();
  char digits[kMaxDigits];
  char* end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  // to_chars writes lower-case hex digits, which are raised, so 255 becomes FF.
  for (char* p = digits; p != end; ++p)
    if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  Append(std::string_view(digits, end));
  return *this;
}

// An empty list still adds one empty field, and "a,,b" adds a, an empty field and b.
CsvRow& CsvRow::AddSplit(std::string_view list) {
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    Add(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return *this;
}

CsvRow& CsvRow::AddRow(const CsvRow& fields) {
  if (fields.fields_ == 0) return *this;
  Separator();
  Append(std::string_view(fields.text_.data(), fields.size_));
  // Separator already counted one field, so only the other row's remaining fields are added. An
  // empty row adds nothing, not even a comma.
  fields_ += fields.fields_ - 1;
  return *this;
}

std::string_view CsvRow::Finish(int width) {
  // A row with more fields than width is left as it is, not cut.
  if (fields_ < width) AddEmpty(width - fields_);
  Reserve(1);
  text_[size_++] = '\n';
  return std::string_view(text_.data(), size_);
}

bool CsvReader::Next(std::vector<std::string>& fields) {
  if (!Next(views_)) {
    fields.clear();
    return false;
  }
  fields.resize(views_.size());
  for (std::size_t i = 0; i < views_.size(); ++i) fields[i].assign(views_[i]);
  return true;
}

bool CsvReader::RowEndsAt(std::size_t at) const {
  // A CR without a LF after it does not end a row; it is read as part of the field.
  return text_[at] == '\n' || (text_[at] == '\r' && at + 1 < text_.size() && text_[at + 1] == '\n');
}

bool CsvReader::Next(std::vector<std::string_view>& fields) {
  fields.clear();
  if (pos_ >= text_.size()) return false;
  copies_.clear();
  while (true) {
    // Most fields are plain characters up to a comma or the row's end.
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !kNeedsQuotes[static_cast<unsigned char>(text_[pos_])]) ++pos_;
    // The scan stopped at a quote or a lone CR, so the field is unquoted into a copy that starts
    // with the plain characters already passed.
    if (pos_ < text_.size() && text_[pos_] != ',' && !RowEndsAt(pos_)) {
      std::string& field = copies_.emplace_back(text_.substr(start, pos_ - start));
      ReadQuoted(field);
      fields.push_back(field);
    } else {
      fields.push_back(text_.substr(start, pos_ - start));
    }
    if (pos_ >= text_.size()) return true;
    const char separator = text_[pos_];
    // RowEndsAt lets a CR through only when a LF follows, so skipping two passes the pair. Text
    // ending in a comma yields one more empty field: "a," gives a and "".
    pos_ += separator == '\r' ? 2 : 1;
    if (separator != ',') return true;
  }
}

void CsvReader::ReadQuoted(std::string& field) {
  bool quoted = false;
  // A quote may open anywhere in a field, so ab"c,d" reads as abc,d. An unclosed quote takes the
  // rest of the text.
  for (; pos_ < text_.size(); ++pos_) {
    const char c = text_[pos_];
    if (quoted) {
      // A doubled quote stands for itself; a single one ends the quoting.
      if (c != '"') {
        field.push_back(c);
      } else if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
        field.push_back('"');
        ++pos_;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',' || RowEndsAt(pos_)) {
      return;
    } else {
      field.push_back(c);
    }
  }
}

int64_t LeadingNumber(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int64_t value = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9' && value < (INT64_MAX - 9) / 10) value = value * 10 + (t[i++] - '0');
  return negative ? -value : value;
}

}  // namespace logcsv
