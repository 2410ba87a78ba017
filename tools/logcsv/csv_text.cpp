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

namespace {
bool IsFormula(std::string_view field) {
  return !field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@') &&
         !IsPlainNumber(field);
}
}  // namespace

bool NeedsQuotes(std::string_view field) {
  for (char c : field)
    if (kNeedsQuotes[static_cast<unsigned char>(c)]) return true;
  return IsFormula(field);
}

void AppendCsvField(std::string& out, std::string_view field) {
  if (!NeedsQuotes(field)) {
    out.append(field);
    return;
  }
  out.push_back('"');
  if (IsFormula(field)) out.push_back('\'');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void CsvRow::Grow(std::size_t more) {
  text_.resize(std::max<std::size_t>(2 * text_.size(), std::max<std::size_t>(size_ + more, 256)));
}

CsvRow& CsvRow::Add(std::string_view field) {
  Separator();
  if (!NeedsQuotes(field)) {
    Append(field.data(), field.size());
  } else {
    quoted_.clear();
    AppendCsvField(quoted_, field);
    Append(quoted_.data(), quoted_.size());
  }
  return *this;
}

CsvRow& CsvRow::AddSigned(int64_t value) {
  Separator();
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  Append(buffer, static_cast<std::size_t>(end - buffer));
  return *this;
}

CsvRow& CsvRow::AddHex(uint64_t value) {
  Separator();
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
  for (char* p = buffer; p != end; ++p)
    if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  Append(buffer, static_cast<std::size_t>(end - buffer));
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

std::string_view CsvRow::Finish(int width) {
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
  copied_.clear();
  const char* text = text_.data();
  const std::size_t size = text_.size();
  while (true) {
    // Most fields are plain characters up to a comma or the row's end.
    std::size_t run = pos_;
    while (run < size && !kNeedsQuotes[static_cast<unsigned char>(text[run])]) ++run;
    const std::string_view plain = text_.substr(pos_, run - pos_);
    if (run >= size) {
      fields.push_back(plain);
      pos_ = run;
      break;
    }
    const char c = text[run];
    if (c == ',' || c == '\n' || (c == '\r' && run + 1 < size && text[run + 1] == '\n')) {
      fields.push_back(plain);
      pos_ = run + (c == '\r' ? 2 : 1);
      if (c == ',') continue;
      break;
    }
    // A quote or a lone CR: the rest of this field the careful way.
    FieldSpan field{pos_, run - pos_, false};
    pos_ = run;
    const bool rowEnded = FinishField(field);
    if (field.copied) copied_.emplace_back(fields.size(), field);
    fields.push_back(field.copied ? std::string_view() : text_.substr(field.begin, field.size));
    if (rowEnded) break;
  }
  for (const auto& [index, span] : copied_) fields[index] = std::string_view(unquoted_).substr(span.begin, span.size);
  return true;
}

bool CsvReader::FinishField(FieldSpan& field) {
  const char* text = text_.data();
  const std::size_t size = text_.size();
  bool quoted = false;
  while (pos_ < size) {
    std::size_t run = pos_;
    if (quoted) {
      while (run < size && text[run] != '"') ++run;
    } else {
      while (run < size && !kNeedsQuotes[static_cast<unsigned char>(text[run])]) ++run;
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
      return false;
    } else if (c == '\n') {
      return true;
    } else if (c == '\r' && pos_ < size && text[pos_] == '\n') {
      ++pos_;
      return true;
    } else {
      AppendPiece(field, pos_ - 1, 1);
    }
  }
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
