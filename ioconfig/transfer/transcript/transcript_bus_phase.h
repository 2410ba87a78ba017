#pragma once
// The host's field-bus settings from the transcript: the Elgal card slots,
// the error report address, whether the parallel card list asks for
// playback, and, after the mappings of a v1 transcript, the fixed block and
// error parameters.
#include "ioconfig/transfer/transcript/transcript_import_state.h"

namespace ioconfig {

class TranscriptBusPhase {
public:
  explicit TranscriptBusPhase(ImportContext& context) : c_(context) {}
  void ReadBusSection();
  void ReadParallelCards();
  void MapFixedParams();

private:
  void AddElgalCard(const std::string& line, std::size_t p);
  ImportContext& c_;
};

}  // namespace ioconfig
