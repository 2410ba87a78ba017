#pragma once
// A host transcript as the import reads it: whole lines, each with its
// trailing white space (the line end too) removed and cut at 999 characters,
// so the tail of an overlong line can never pose as a command or as the "ok"
// that ends a reply. Every phase starts again from the first line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ioconfig {

class TranscriptReader {
public:
  static constexpr std::size_t kMaxLine = 999;
  // A transcript is a few hundred kilobytes; anything far larger is not one.
  static constexpr std::size_t kMaxFileBytes = 32u * 1024u * 1024u;

  // False when the file cannot be read or is too large to be a transcript.
  bool Open(const std::string& path);
  void SetText(std::string_view text);
  void Close();
  bool IsOpen() const { return open_; }

  void Rewind() { next_ = 0; }
  // The next line; false at the end of the file.
  bool Next(std::string& line);

  // Reads on to the first line that contains `command` (tested on the
  // lower-cased line when `lowerSearch`); false when the file ends first.
  // `skip` is counted up for every line passed over.
  bool FindSection(std::string_view command, bool lowerSearch, int* skipped = nullptr);
  // The next line of the open section; false at its "ok" line (any case) or
  // at the end of the file. EndedByOk() tells which.
  bool NextInSection(std::string& line);
  bool EndedByOk() const { return endedByOk_; }

  std::size_t LineCount() const { return lines_.size(); }

private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  bool open_ = false;
  bool endedByOk_ = false;
};

// Text helpers over the trimmed lines, safe at any position.
std::string Lower(std::string text);
std::string Upper(std::string text);
// Up to `count` characters from `pos`; "" when `pos` lies past the end.
std::string Slice(const std::string& text, std::size_t pos, std::size_t count = std::string::npos);
std::string TrimBlanks(const std::string& text);
std::string TrimRightBlanks(const std::string& text);
// The leading decimal integer after optional blanks and a sign, as the
// C library reads it, held within the range of int; 0 when there is none.
int LeadingInt(std::string_view text);
// The decimal integer at `pos` of `text`; 0 when the position is past the end.
int IntAt(const std::string& text, std::size_t pos);
// At most two hexadecimal digits from `pos`, stopping at the first other
// character; -1 when the first is not a hexadecimal digit.
int HexField(const std::string& text, std::size_t pos);
bool AllDigits(std::string_view text);

}  // namespace ioconfig
