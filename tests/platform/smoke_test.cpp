/*
 * Checks the Modbus CRC-16 of "123456789" against 0x4B37.
 */
#include <gtest/gtest.h>
#include "platform/crc16.h"
TEST(Crc16, CheckValue) { EXPECT_EQ(platform::Crc16Modbus("123456789", 9), 0x4B37); }
