// Fuzz target: the packed values a unit reports, unpacked into a value
// image of the size the first byte gives, with the limit the second gives;
// then the input's halves packed as selectors and values and read back.
// Nothing is read past the packed bytes or written past the image.
#include <cstdint>
#include <vector>

#include "sysdef/image/unit_frames.h"
#include "tests/sysdef/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::vector<uint8_t> image(static_cast<std::size_t>(data[0]) * 2, 0xEE);
  const std::size_t limit = data[1] * 2u;
  const std::vector<uint8_t> packed(data + 2, data + size);
  const std::vector<uint8_t> before = image;
  const int rc = sysdef::UnpackUnitValues(image, packed, 0, limit);
  Check(rc == 0 || rc == 1);
  if (rc == 0) Check(image == before);
  for (std::size_t i = limit; i < image.size(); ++i) Check(image[i] == 0xEE);
  // With the header given apart.
  std::vector<uint8_t> again(512, 0);
  const std::vector<uint8_t> rest(data + 3, data + size);
  Check(sysdef::UnpackUnitValues(again, rest, data[2], again.size()) <= 1);

  // Pack and read back: every selected byte comes back, nothing else.
  const std::size_t half = packed.size() / 2;
  const std::vector<uint8_t> selectors(packed.begin(), packed.begin() + static_cast<long>(std::min<std::size_t>(half, 64)));
  const std::vector<uint8_t> values(packed.begin() + static_cast<long>(half), packed.end());
  std::vector<uint8_t> form;
  if (sysdef::PackUnitValues(selectors, values, form) == 0) return 0;
  std::vector<uint8_t> out(values.size(), 0);
  Check(sysdef::UnpackUnitValues(out, form, 0, out.size()) == 1);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const bool selected = i / 8 < selectors.size() && ((selectors[i / 8] >> (i % 8)) & 1);
    Check(out[i] == (selected ? values[i] : 0));
  }
  return 0;
}
