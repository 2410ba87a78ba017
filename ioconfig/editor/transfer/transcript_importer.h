#pragma once
// Where the import entry hands a host transcript (an .expv1 or .expv3
// file, or a file of no known kind): the transcript importer builds the
// system from the host's own description.
#include <memory>

#include "platform/cstring.h"

namespace ioconfig {

class IoConfigDlg;

// What the import entry knows of a transcript import.
struct TranscriptFileRequest {
  CString path;                // the transcript file
  CString text;                // the caller's text (the selected system in a radio-unit sequence)
  int kind = 0;                // an ImportKind: kTranscriptV3, kTranscriptV1 or kOther
  int automationMode = 0;      // the sequence's mode when the import began
  unsigned automationFlags = 0;
};

class TranscriptImporter {
public:
  virtual ~TranscriptImporter() = default;
  // Runs on the window's thread and returns once the import has ended: 0
  // when a system was imported, otherwise non-zero (nothing to program).
  virtual int Import(const TranscriptFileRequest& request) = 0;
};

// The window's importer: the import runs as the window's job 103, every
// question and dialog it has on the window's thread.
std::unique_ptr<TranscriptImporter> MakeTranscriptImporter(IoConfigDlg& dialog);

}  // namespace ioconfig
