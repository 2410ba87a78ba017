#include "tools/logcsv/csv_text.h"

#include <array>
#include <charconv>

namespace logcsv {

namespace {

constexpr auto kNeedsQuotes = [] {
  std::array<bool, 256> table{};
  table[','] = table['"'] = table['\r'] = table['\n'] = true;
  return table;
}();

}  // namespace

bool IsPlainNumber(std::string_view t) {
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

void AppendCsvField(std::string& out, std::string_view field) {
  bool formula = false;
  if (!field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@'))
    formula = !IsPlainNumber(field);
  bool quote = formula;
  for (std::size_t i = 0; i < field.size() && !quote; ++i) quote = kNeedsQuotes[static_cast<unsigned char>(field[i])];
  if (!quote) {
    out.append(field);
    return;
  }
  out.push_back('"');
  if (formula) out.push_back('\'');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void CsvRow::Separator() {
  if (fields_++ > 0) text_.push_back(',');
}

CsvRow& CsvRow::Add(std::string_view field) {
  Separator();
  AppendCsvField(text_, field);
  return *this;
}

CsvRow& CsvRow::AddNumber(uint64_t value) {
  Separator();
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  text_.append(buffer, end);
  return *this;
}

CsvRow& CsvRow::AddSigned(int64_t value) {
  Separator();
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  text_.append(buffer, end);
  return *this;
}

CsvRow& CsvRow::AddHex(uint64_t value) {
  Separator();
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
  for (char* p = buffer; p != end; ++p)
    if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  text_.append(buffer, end);
  return *this;
}

CsvRow& CsvRow::AddEmpty(int count) {
  for (int i = 0; i < count; ++i) Separator();
  return *this;
}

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

CsvRow& CsvRow::AddRow(const CsvRow& other) {
  if (other.fields_ == 0) return *this;
  Separator();
  text_.append(other.text_);
  fields_ += other.fields_ - 1;
  return *this;
}

const std::string& CsvRow::Finish(int width) {
  if (fields_ < width) AddEmpty(width - fields_);
  text_.push_back('\n');
  return text_;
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

void CsvReader::AppendPiece(FieldSpan& field, std::size_t from, std::size_t count) {
  if (count == 0) return;
  if (field.copied) {
    unquoted_.append(text_.data() + from, count);
  } else if (field.size == 0) {
    field.begin = from;
  } else if (field.begin + field.size != from) {
    // A doubled quote or text around a quoted part: the pieces are joined.
    const std::size_t at = unquoted_.size();
    unquoted_.append(text_.data() + field.begin, field.size);
    unquoted_.append(text_.data() + from, count);
    field.begin = at;
    field.copied = true;
  }
  field.size += count;
}

bool CsvReader::Next(std::vector<std::string_view>& fields) {
  fields.clear();
  if (pos_ >= text_.size()) return false;
  unquoted_.clear();
  spans_.clear();
  FieldSpan field;
  bool quoted = false;
  const std::size_t size = text_.size();
  const char* text = text_.data();
  while (pos_ < size) {
    // A run of characters that mean nothing special in one go.
    std::size_t run = pos_;
    if (quoted) {
      while (run < size && text[run] != '"') ++run;
    } else {
      while (run < size && text[run] != ',' && text[run] != '"' && text[run] != '\n' && text[run] != '\r') ++run;
    }
    AppendPiece(field, pos_, run - pos_);
    pos_ = run;
    if (pos_ >= size) break;
    const char c = text[pos_++];
    if (quoted) {
      // c is a quote: doubled, it stands for itself; alone, it ends the quoting.
      if (pos_ < size && text[pos_] == '"') AppendPiece(field, pos_++, 1);
      else quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      spans_.push_back(field);
      field = FieldSpan{};
    } else if (c == '\n') {
      break;
    } else if (c == '\r' && pos_ < size && text[pos_] == '\n') {
      ++pos_;
      break;
    } else {
      AppendPiece(field, pos_ - 1, 1);
    }
  }
  spans_.push_back(field);
  fields.reserve(spans_.size());
  for (const FieldSpan& span : spans_)
    fields.push_back(span.copied ? std::string_view(unquoted_).substr(span.begin, span.size)
                                 : text_.substr(span.begin, span.size));
  return true;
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
