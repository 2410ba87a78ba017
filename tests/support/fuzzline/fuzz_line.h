#pragma once
// A serial line whose far end says what a fuzz input says, for the fuzz
// targets of the programs that talk to devices. One pseudo-terminal serves
// every input of a run; everything the program writes is read off and
// dropped.
//
// The input is a run of chunks, each a length byte and that many bytes. A
// chunk goes onto the line only when the program waits for input, so what
// it sends before (and the purges it makes) cannot lose it, and the whole
// run is the same every time. A chunk of length 0 is a silence: that wait
// times out. The clock installed with the line makes every wait instant;
// once the input is used up and the program has waited kSilentPolls more
// times, the line drops (a read fails, as when a cable is pulled), so no
// input keeps a program waiting for ever.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class FuzzLine {
public:
  static constexpr int kSilentPolls = 64;

  // The line of this process, made at the first call; also installs the
  // instant clock for the rest of the process.
  static FuzzLine& Get();

  // The device path a program opens as its port.
  const std::string& Path() const { return path_; }
  // Empties the line and takes the input's chunks for the program's waits.
  void Load(const uint8_t* data, std::size_t size);

  // Called by the clock when the program waits on its port: puts the next
  // chunk on the line. True when bytes are now waiting; `silent` when the
  // chunk was a silence.
  bool FeedNextChunk(bool& silent);
  // After the input and the allowance of waits the line is gone.
  bool Dropped();

private:
  FuzzLine();
  int master_ = -1;
  int slave_ = -1;  // kept open so the line stays between the program's opens
  std::string path_;
  std::vector<uint8_t> input_;  // kept between inputs
  std::size_t next_ = 0;
  int silentPollsLeft_ = kSilentPolls;
};

}  // namespace testsupport
