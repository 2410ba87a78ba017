/*
 * Checks how serial device names map to fixed COM numbers and how "number=path" overrides are
 * parsed. It then checks how discovery over fake /dev, sysfs and by-id roots lists, describes and
 * numbers ports. Overrides from the CORVANE_PORTS variable then resolve COM names to paths and
 * paths back to COM names.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "platform/files.h"
#include "platform/port_table.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

TEST(PortTableTest, StableNumbersAndOverrides) {
  struct Case {
    const char* device;
    unsigned number;
  };
  // ttyS0..ttyS31 give 1..32, ttyUSB n gives 33 + n and ttyACM n gives 65 + n, so ttyUSB5 is 38.
  // Any other name, ttyS32 included, gives 0.
  const Case cases[] = {{"ttyS0", 1},    {"ttyS31", 32}, {"ttyS32", 0},  {"ttyUSB0", 33}, {"ttyUSB5", 38},
                        {"ttyACM0", 65}, {"ttyACM31", 96}, {"tty0", 0},  {"ttyUSBx", 0},  {"ttyS", 0}};
  for (const auto& c : cases) EXPECT_EQ(StableComNumber(c.device), c.number) << c.device;

  // Kept: 3, COM9 with its spaces trimmed, and lower-case com12. Dropped: the entry without '=',
  // number 0, a relative path, 300, and the empty trailing entry.
  const auto entries = ParsePortOverrides(" 3=/dev/pts/7, COM9 = /tmp/unit9,bad,0=/a,4=relative,300=/b,com12=/c,");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].number, 3u);
  EXPECT_EQ(entries[0].path, "/dev/pts/7");
  EXPECT_EQ(entries[1].number, 9u);
  EXPECT_EQ(entries[1].path, "/tmp/unit9");
  EXPECT_EQ(entries[2].number, 12u);
}

TEST(PortTableTest, DiscoversDescribesAndResolves) {
  testsupport::TempFolder temp;
  const std::string root = temp.Path();
  PortDiscoveryRoots roots{root + "/dev", root + "/sys", root + "/byid"};
  for (const char* d : {"/dev", "/sys/ttyS0", "/sys/ttyS1", "/sys/ttyUSB0/device", "/drivers/cp210x", "/byid"})
    ASSERT_TRUE(CreateFolder(root + d));
  for (const char* f : {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyACM2", "/dev/null0"})
    ASSERT_TRUE(WriteFileAtomic(root + f, ""));
  WriteFileAtomic(root + "/sys/ttyS0/type", "4\n");
  // ttyS1's type 0 drops it and null0 has no COM number. Discovery therefore finds ttyS0, ttyUSB0
  // and ttyACM2 (65 + 2 = 67), ordered by number.
  WriteFileAtomic(root + "/sys/ttyS1/type", "0\n");  // no hardware behind it
  ASSERT_EQ(::symlink((root + "/drivers/cp210x").c_str(), (root + "/sys/ttyUSB0/device/driver").c_str()), 0);
  ASSERT_EQ(::symlink("../dev/ttyUSB0", (root + "/byid/usb-Silicon_Labs_CP2102-if00-port0").c_str()), 0);

  auto ports = DiscoverPorts(roots, "");
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[0].number, 1u);
  EXPECT_EQ(ports[0].path, root + "/dev/ttyS0");
  EXPECT_EQ(ports[1].number, 33u);
  EXPECT_EQ(ports[1].driver, "cp210x");
  EXPECT_EQ(ports[1].description, "usb-Silicon_Labs_CP2102-if00-port0");
  EXPECT_EQ(ports[2].number, 67u);

  // An override replaces a discovered port of the same number.
  ports = DiscoverPorts(roots, "33=/tmp/sim,2=/tmp/two");
  ASSERT_EQ(ports.size(), 4u);
  EXPECT_EQ(ports[1].number, 2u);
  EXPECT_EQ(ports[2].path, "/tmp/sim");
  EXPECT_TRUE(ports[2].fromEnvironment);

  ::setenv("CORVANE_PORTS", "9=/tmp/unit9", 1);
  EXPECT_EQ(ResolvePortName("com9"), "/tmp/unit9");
  EXPECT_EQ(ResolvePortName("COM9"), "/tmp/unit9");
  EXPECT_EQ(ResolvePortName("/dev/pts/3"), "/dev/pts/3");
  EXPECT_EQ(ResolvePortName("COM250"), "");
  EXPECT_EQ(ResolvePortName("LPT1"), "");
  EXPECT_EQ(PortNameOfPath("/tmp/unit9"), "COM9");
  ::unsetenv("CORVANE_PORTS");
}

}  // namespace
}  // namespace platform
