#pragma once
// Where the import entry hands a host transcript (an .expv1 or .expv3
// file, or a file of no known kind): the transcript importer builds the
// system from the host's own description. Until it exists the window uses
// the least form below, which imports nothing and keeps what it was asked.
#include <memory>
#include <vector>

#include "platform/cstring.h"

namespace ioconfig {

struct TranscriptImportRequest {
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
  virtual int Import(const TranscriptImportRequest& request) = 0;
};

// Least form: records the request and imports nothing (answers -1, so no
// sequence goes on to program a host with it).
class LeastTranscriptImporter final : public TranscriptImporter {
public:
  int Import(const TranscriptImportRequest& request) override {
    requests.push_back(request);
    return -1;
  }
  std::vector<TranscriptImportRequest> requests;
};

}  // namespace ioconfig
