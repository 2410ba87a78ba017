#pragma once
// The "irrigate" commands with which the sequence editor reads, writes,
// deletes and aborts a host's irrigation sequences, each inside the caller's
// link session. Commands go out with echo check; every reply line may take
// 3500 ms; a time-out or a failed send fails the whole operation.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/link/link_session.h"
#include "hostcfg/logic/irrigation/sequence_record.h"

namespace hostcfg {

constexpr uint32_t kIrrigateLineTimeoutMs = 3500;

// The mask of the sequences the host holds (bit n: sequence n); none on
// failure. With the link's quiet flag set, "quiet" goes first.
std::optional<uint16_t> ListSequences(devicelink::LinkSession& link);

// What reading one sequence left besides its block.
struct ReadNotes {
  std::vector<std::string> ignored;  // lines past the record's room
  std::vector<int> disagreements;    // valves named or timed differently before
};
// "irrigate seq show n" into `block` (number n, not modified); the valves it
// names are merged into `valves`. false on failure.
bool ReadSequence(devicelink::LinkSession& link, int number, SequenceBlock& block,
                  std::vector<IrrigationValve>& valves, ReadNotes* notes = nullptr);

// The commands that write a sequence, in order, ending with
// "irrigate seq write n". Slots naming no valve of the list are left out.
std::vector<std::string> WriteCommands(const SequenceBlock& block, const std::vector<IrrigationValve>& valves);
// Sends them, each followed by one reply line; the first failure ends it.
// The replies are not judged here: the editor checks the host's list after
// an update instead.
bool WriteSequence(devicelink::LinkSession& link, const SequenceBlock& block,
                   const std::vector<IrrigationValve>& valves);

bool DeleteSequence(devicelink::LinkSession& link, int number);
bool AbortSequence(devicelink::LinkSession& link);

}  // namespace hostcfg
