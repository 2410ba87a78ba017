// Transcript export of a unit's answers, and the playback source of the exchange (transcript.h).
#include "devicelink/link/transcript.h"

#include <cstdio>
#include <fstream>
#include <mutex>

#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"

namespace devicelink {
namespace {

// Export state: used by the thread of the dialog that runs the export.
std::FILE* g_exportFile = nullptr;
// Consecutive identical reads that ExportCapture needs before it stops. It is 1 to 3 once set and
// 0 after ExportClose; with 0 a capture makes no read.
int g_passes = 0;
// Set when a capture stopped at kMaxCaptureReads; cleared as each capture starts.
bool g_lastDisagreed = false;

// Playback state: read by whichever thread holds the port.
std::ifstream g_playback;
bool g_playbackOpen = false;
int g_playbackMode = 0;
std::string g_playbackLine;

constexpr std::size_t kPieceSize = 199;  // buffer bytes of one read
constexpr std::size_t kPlaybackLineMax = 999;

// False without an open export file; an empty text writes nothing but still returns true.
bool WriteVerbatim(const std::string& text) {
  if (!g_exportFile) return false;
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), g_exportFile);
  return true;
}

void TrimRight(std::string& s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
}

}  // namespace

// Any open export is closed first, so an empty path leaves none open and returns false. A passes
// value of 0 or less keeps the previous agreement count, and 5 becomes 3.
bool ExportOpen(const std::string& path, unsigned version, int passes) {
  if (g_exportFile) {
    std::fclose(g_exportFile);
    g_exportFile = nullptr;
  }
  if (!path.empty()) g_exportFile = std::fopen(path.c_str(), "wb");
  if (!g_exportFile) return false;
  char header[160];
  std::snprintf(header, sizeof header, "ExportV%usystem\r\n", version);
  WriteVerbatim(header);
  const std::string buildLabel;  // this build carries none
  if (buildLabel.empty()) {
    WriteVerbatim(std::string("Exported by ") + kProgramVersionText + "\r\n");
  } else {
    WriteVerbatim(std::string("Exported using ") + kProgramVersionText + "(" + buildLabel + ")\r\n");
  }
  if (passes > 0) g_passes = passes > 3 ? 3 : passes;
  return true;
}

int ExportAgreementPasses() { return g_passes; }
void ExportSetAgreementPasses(int passes) {
  if (passes > 0) g_passes = passes > 3 ? 3 : passes;
}
bool ExportLastCaptureDisagreed() { return g_lastDisagreed; }

bool ExportCapture(LinkSession& link, const std::string* command, const std::string* endPattern, std::string* out) {
  std::string text;
  g_lastDisagreed = false;
  if (!g_exportFile) {
    if (out) out->clear();
    return false;
  }
  bool endedAtPattern = false;
  bool readFailed = false;
  int p = 0;
  int reads = 0;
  // p counts reads in a row that matched text. Each read resends the command and compares its
  // lines with text at the same offset. A difference truncates text there, restarts p at 0 and
  // stores the rest of that read. With 2 passes, read 1 stores text (p 1) and a matching read 2
  // ends the loop (p 2).
  while (p < g_passes && !readFailed) {
    if (reads == kMaxCaptureReads) {
      // An answer that changes on every read (a running clock) never agrees;
      // keep the last read and say so rather than read for ever.
      g_lastDisagreed = true;
      LogText("[*Export: " + std::string(command ? *command : "") + " did not agree]");
      break;
    }
    ++reads;
    std::size_t position = 0;
    bool echoPending = command != nullptr && !command->empty();
    endedAtPattern = false;
    if (command) static_cast<void>(link.Send(*command, SendFlag::None));
    for (;;) {
      std::string piece;
      // A failed read ends the whole capture; the text gathered so far is still written and false
      // is returned.
      if (link.ReadLine(piece, static_cast<int>(kPieceSize), 4000) != LinkResult::Ok) {
        readFailed = true;
        endedAtPattern = false;
        break;
      }
      // A piece of exactly 198 characters is taken as a line cut by the buffer size. It gets no
      // CRLF, and echo and end pattern are tested only on complete lines.
      const bool partial = piece.size() == kPieceSize - 1;
      const std::string whole = piece;
      if (!partial) piece += "\r\n";
      if (p > 0 && text.compare(position, piece.size(), piece) != 0) {
        text.resize(position);
        p = 0;
      }
      if (p == 0) {
        text.resize(position);
        text += piece;
      }
      position += piece.size();
      if (partial) continue;
      // Lines up to and including the one containing the command are stored in the text but never
      // tested against the end pattern.
      if (echoPending) {
        if (whole.find(*command) != std::string::npos) echoPending = false;
        continue;
      }
      if (endPattern && whole.find(*endPattern) != std::string::npos) {
        endedAtPattern = true;
        break;
      }
    }
    if (readFailed) break;
    // A later read that ended before the stored text did also disagrees: the extra tail is dropped
    // and counting restarts.
    if (endedAtPattern && p > 0 && position != text.size()) {
      text.resize(position);
      p = 0;
    }
    ++p;
  }
  WriteVerbatim(text);
  if (out) *out = text;
  return endedAtPattern;
}

bool ExportWrite(const std::string& text) { return WriteVerbatim(text); }

bool ExportClose() {
  g_passes = 0;
  if (!g_exportFile) return false;
  WriteVerbatim("End of Export\r\n");
  std::fclose(g_exportFile);
  g_exportFile = nullptr;
  return true;
}

// The file opens even with bit 0 of mode clear; playback then stays at mode 0 and PlaybackFindLine
// reads nothing.
int PlaybackOpen(const std::string& path, int mode) {
  g_playbackMode = 0;
  PlaybackClose();
  g_playback.open(path, std::ios::binary);
  if (!g_playback.is_open()) return -1;
  g_playbackOpen = true;
  if (mode & 1) {
    g_playbackMode = 1;
    Link().modem = false;
  }
  return 0;
}

void PlaybackClose() {
  if (g_playback.is_open()) g_playback.close();
  g_playback.clear();
  g_playbackOpen = false;
  g_playbackMode = 0;
  g_playbackLine.clear();
}

bool PlaybackIsOpen() { return g_playbackOpen; }
int PlaybackMode() { return g_playbackMode; }
void SetPlaybackMode(int mode) { g_playbackMode = mode; }
const std::string& PlaybackLine() { return g_playbackLine; }

int PlaybackFindLine(const std::string* text) {
  // Nothing is read while the mode is 0 or negative. After -2, every search returns -2 until
  // SetPlaybackMode or a new PlaybackOpen changes the mode.
  if (g_playbackMode <= 0 || !g_playbackOpen) return g_playbackMode;
  if (text) {
    // Clears the fail flag that an earlier search left at end of file; seekg does nothing while it
    // is set.
    g_playback.clear();
    g_playback.seekg(0);
  }
  std::string line;
  while (std::getline(g_playback, line)) {
    if (line.size() > kPlaybackLineMax) line.resize(kPlaybackLineMax);
    TrimRight(line);
    g_playbackLine = line;
    if (!text || line.find(*text) != std::string::npos) return g_playbackMode;
  }
  g_playbackMode = -2;
  return g_playbackMode;
}

// Needs only an open file, not playback mode on; end of file returns -1 and also sets the mode to
// -1.
int PlaybackReadByte() {
  if (!g_playbackOpen) return -1;
  const int c = g_playback.get();
  if (c == std::char_traits<char>::eof()) {
    g_playbackMode = -1;
    return -1;
  }
  return c & 0xFF;
}

}  // namespace devicelink
