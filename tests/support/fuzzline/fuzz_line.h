#pragma once
// A serial line whose far end says what a fuzz input says, for the fuzz
// targets of the programs that talk to devices. One pseudo-terminal serves
// every input of a run: Load() empties it and puts the input's bytes on it
// for the program to read, while everything the program writes is read off
// and dropped. The clock it installs makes every wait instant; once the
// program has waited on an empty line kSilentPolls times, the line drops (a
// read fails as when a cable is pulled), so no input can keep a program
// waiting for ever.
#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

class FuzzLine {
public:
  // A pseudo-terminal holds this much unread input; longer inputs are cut.
  static constexpr std::size_t kMaxInput = 4000;
  static constexpr int kSilentPolls = 256;

  // The line of this process, made at the first call; also installs the
  // instant clock for the rest of the process.
  static FuzzLine& Get();

  // The device path a program opens as its port.
  const std::string& Path() const { return path_; }
  // Replaces what the line holds with (at most kMaxInput of) these bytes
  // and restores the silent-poll allowance.
  void Load(const uint8_t* data, std::size_t size);

private:
  FuzzLine();
  int master_ = -1;
  int slave_ = -1;  // kept open so the line stays between the program's opens
  std::string path_;
};

}  // namespace testsupport
