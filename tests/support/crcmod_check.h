#pragma once
// CRC-16/MODBUS as python3-crcmod computes it: an implementation that shares
// nothing with ours, for tests that check our checksums against it.
#include <cstdint>
#include <optional>
#include <vector>

namespace testsupport {

// One CRC per buffer; nullopt when python3 or crcmod is not installed.
std::optional<std::vector<uint16_t>> CrcmodModbus(const std::vector<std::vector<uint8_t>>& buffers);

}  // namespace testsupport
