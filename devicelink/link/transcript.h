#pragma once
// Transcripts: an export that copies a unit's answers to a series of
// commands into a text file, reading each answer again until consecutive
// reads agree; and a playback source from which the command exchange takes
// its replies instead of the port.
#include <string>

namespace devicelink {

class LinkSession;

// How many reads of one answer an export makes at most before it gives up
// on agreement (an answer with a running clock in it never agrees).
constexpr int kMaxCaptureReads = 8;
constexpr const char* kProgramVersionText = "Corvane Version v3.26.52";

// path may be empty (no new file). True when an export file is open after.
bool ExportOpen(const std::string& path, unsigned version, int passes);
// command / endPattern may be empty (nullptr in the callers' terms). True
// when the last pass ended at the end pattern. The caller's session holds
// the port for the whole export.
bool ExportCapture(LinkSession& link, const std::string* command, const std::string* endPattern, std::string* out);
bool ExportWrite(const std::string& text);
bool ExportClose();
int ExportAgreementPasses();
// The agreement count for the captures that follow (1 to 3); an answer that
// differs on every read by nature (a list of recent events) takes 1.
void ExportSetAgreementPasses(int passes);
// Whether the last capture gave up before its reads agreed.
bool ExportLastCaptureDisagreed();

// 0, or -1 when the file cannot be opened. Bit 0 of mode turns playback on
// (and the modem off).
int PlaybackOpen(const std::string& path, int mode);
void PlaybackClose();
bool PlaybackIsOpen();
// 0 off, 1 on, -1 the file ended while reading bytes, -2 a searched line was
// not found.
int PlaybackMode();
void SetPlaybackMode(int mode);
// text == nullptr: the next line; otherwise the first line from the start
// of the file that contains it. Returns the playback mode after the search.
int PlaybackFindLine(const std::string* text);
const std::string& PlaybackLine();
// The next byte of the playback file, or -1 at its end (playback becomes -1).
int PlaybackReadByte();

}  // namespace devicelink
