#include "tools/logcsv/csv_row_feed.h"

#include <cstring>

#include "tools/logcsv/csv_text.h"

namespace logcsv {

namespace {

// A row ends at a LF outside quotes. Every quote switches between inside
// and outside: a doubled quote inside a quoted field switches twice, so it
// stays inside, as the reader treats it.
const char* FindQuote(const char* from, const char* to) {
  return static_cast<const char*>(std::memchr(from, '"', static_cast<std::size_t>(to - from)));
}

// Just past the first row end, or npos; `quoted` is where the text starts
// and, when no row ends in it, is left as where it ends.
std::size_t FirstRowEnd(std::string_view text, bool& quoted) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == '\n' && !quoted) return i + 1;
  }
  return std::string_view::npos;
}

// Just past the last row end, or 0; the text starts outside quotes, and
// `quoted` is left as where it ends.
std::size_t LastRowEnd(std::string_view text, bool& quoted) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* at = begin;
  std::size_t last = 0;
  quoted = false;
  while (at < end) {
    const char* quote = FindQuote(at, end);
    const char* stop = quote ? quote : end;
    if (!quoted && stop > at) {
      if (const void* lf = ::memrchr(at, '\n', static_cast<std::size_t>(stop - at)))
        last = static_cast<std::size_t>(static_cast<const char*>(lf) - begin) + 1;
    }
    if (!quote) break;
    quoted = !quoted;
    at = quote + 1;
  }
  return last;
}

}  // namespace

void CsvRowFeed::Feed(std::string_view text) {
  if (!pending_.empty()) {
    // The waiting row is completed with as little of the text as it takes.
    const std::size_t end = FirstRowEnd(text, pendingQuoted_);
    if (end == std::string_view::npos) {
      pending_.append(text);
      return;
    }
    pending_.append(text.substr(0, end));
    Rows(pending_);
    pending_.clear();
    text.remove_prefix(end);
  }
  const std::size_t end = LastRowEnd(text, pendingQuoted_);
  Rows(text.substr(0, end));
  pending_.assign(text.substr(end));
}

void CsvRowFeed::End() {
  if (!pending_.empty()) Rows(pending_);
  pending_.clear();
  pendingQuoted_ = false;
  if (!headerFound_) {
    headerFound_ = true;
    fields_.clear();
    sink_.Columns(fields_);
  }
}

void CsvRowFeed::Rows(std::string_view text) {
  CsvReader reader(text);
  while (reader.Next(fields_)) {
    if (headerFound_) {
      sink_.Row(fields_);
      continue;
    }
    for (std::string_view field : fields_) {
      if (field.find(mark_) != std::string_view::npos) {
        headerFound_ = true;
        sink_.Columns(fields_);
        break;
      }
    }
  }
}

}  // namespace logcsv
