#pragma once
// CRC-16/MODBUS (reflected polynomial 0xA001, initial value 0xFFFF): the one
// implementation for device frames, log pages and programmer images.
#include <cstddef>
#include <cstdint>

namespace platform {

uint16_t Crc16Modbus(const void* data, std::size_t size, uint16_t crc = 0xFFFF);

}  // namespace platform
