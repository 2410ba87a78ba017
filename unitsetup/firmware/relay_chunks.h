#pragma once
// What the relay's output becomes: each chunk read from it turns into text
// for the log (appended, or replacing the row being rewritten), into nothing
// (NULs, the information block), or, in search mode, into the captured text
// of a searched banner. And the log's text itself, as the dialog shows it.
#include <string>
#include <string_view>

namespace firmware {

constexpr std::size_t kChunkBytes = 500;

struct ChunkOutcome {
  bool show = false;     // text goes to the log
  bool rewrite = false;  // it replaces the log's last two lines
  std::string text;
  bool found = false;    // search mode: the search text was captured
  bool end = false;      // the reader ends after this chunk
};

// One chunk. A result line becomes its result text; text before it in the
// chunk stays. stopRequested: the owner asked for an end. searchText: with
// searchMode, the text to look for (replaced by the captured text when
// found). Chunks of only NULs, and the information block, show nothing.
ChunkOutcome ReadRelayChunk(std::string_view chunk, bool stopRequested, bool searchMode, std::string& searchText);

// "Programming succeeded!", "Cannot start programming." or "Programming
// failed." for a result line (the text after "***CNRMSG:").
std::string ResultText(std::string_view afterMarker);

// The log's text, lines ended by "\r\n".
class LogText {
public:
  void Set(std::string text) { text_ = std::move(text); }
  void Append(const std::string& text) { text_ += text; }
  // Replaces the text from the start of the second-to-last line on.
  void ReplaceLastTwoLines(const std::string& text);
  void Apply(const ChunkOutcome& outcome);
  const std::string& Text() const { return text_; }

private:
  std::string text_;
};

}  // namespace firmware
