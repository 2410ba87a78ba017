// Page checksum and encoding, descriptor layout, the appended item chain
// and the command-line parser.
#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tests/support/textboot/text_boot_sim.h"
#include "tests/tools/fwmanage/fw_test_util.h"
#include "tools/fwmanage/item_table.h"
#include "tools/fwmanage/options.h"
#include "tools/fwmanage/page_codec.h"

namespace {

using fwtest::AppendItem;
using fwtest::Capture;
using fwtest::ImageDescriptor;
using fwtest::ScriptDescriptor;

TEST(FwPageCodec, ChecksumOfAnErasedPageIs7A00) {
  const std::vector<uint8_t> erased(64, 0xFF);
  EXPECT_EQ(0x7A00, fwmanage::PageCrc(erased.data(), erased.size()));
  // The register starts at 0xFFFF and the complement of 0xFF is 0: nothing
  // moves but the shifts; any other byte changes the result.
  std::vector<uint8_t> one = erased;
  one[10] = 0xFE;
  EXPECT_NE(0x7A00, fwmanage::PageCrc(one.data(), one.size()));
  // PageCrc's third argument seeds the register with an earlier result. Checksumming the first 32
  // bytes and feeding that into the last 32 must therefore equal one pass over all 64.
  EXPECT_EQ(fwmanage::PageCrc(one.data(), 64), fwmanage::PageCrc(one.data() + 32, 32, fwmanage::PageCrc(one.data(), 32)));
}

// Every 6 bits become one character from 0x20 to 0x5F, and a partial last group still takes a
// character. So n bytes give 8n/6 rounded up: 64 bytes give 86 and 3 bytes give 4. The simulated
// bootloader's DecodePage, told the byte count, must return the input unchanged.
TEST(FwPageCodec, EncodingLengthsCharacterRangeAndRoundTrip) {
  struct Case {
    std::size_t size, length;
  } cases[] = {{64, 86}, {128, 171}, {256, 342}, {1, 2}, {2, 3}, {3, 4}};
  for (const Case& c : cases) {
    const auto bytes = fwtest::PatternImage(c.size, static_cast<uint8_t>(c.size));
    const std::string text = fwmanage::EncodePage(bytes.data(), bytes.size());
    ASSERT_EQ(c.length, text.size()) << c.size;
    for (char ch : text) {
      ASSERT_GE(static_cast<unsigned char>(ch), 0x20);
      ASSERT_LE(static_cast<unsigned char>(ch), 0x5F);
    }
    std::vector<uint8_t> back;
    ASSERT_TRUE(testsupport::TextBootSim::DecodePage(text, c.size, back));
    EXPECT_EQ(bytes, back) << c.size;
  }
  // Bits are taken high first in 6-bit groups, and 0x20 is added to each. FF 00 81 splits into 63,
  // 48, 2 and 1, which become '_', 'P', '"' and '!'.
  const uint8_t group[3] = {0xFF, 0x00, 0x81};
  EXPECT_EQ(std::string("_P\"!"), fwmanage::EncodePage(group, 3));
}

// Multi-byte fields are stored low byte first at fixed offsets. Signature 0x9514 puts 0x14 at 32
// and 0x95 at 33, version 0x0203 puts 0x03 at 52, and length 0x01020304 puts 0x04 at 56. The
// seven-letter name is followed by a 0 at offset 7. Decoding must give back the name, every
// signature slot, the danger level 2 packed into the flags, and the length.
TEST(FwDescriptor, LayoutIsLittleEndianAtTheFixedOffsets) {
  auto d = ImageDescriptor("Main v2", {0x9514, 0x950F});
  d.version = 0x0203;
  d.flags = fwmanage::kFlagHidden | (2 << fwmanage::kDangerShift);
  d.length = 0x01020304;
  const auto raw = fwmanage::EncodeDescriptor(d);
  EXPECT_EQ('M', raw[0]);
  EXPECT_EQ(0, raw[7]);
  EXPECT_EQ(0x14, raw[32]);
  EXPECT_EQ(0x95, raw[33]);
  EXPECT_EQ(0xFF, raw[36]);
  EXPECT_EQ(0x03, raw[52]);
  EXPECT_EQ(0x05, raw[55]);
  EXPECT_EQ(0x04, raw[56]);
  EXPECT_EQ(0x62, raw[60]);
  EXPECT_EQ(0xCA, raw[63]);
  const auto back = fwmanage::DecodeDescriptor(raw.data());
  EXPECT_EQ("Main v2", back.name);
  EXPECT_EQ(d.signatures, back.signatures);
  EXPECT_EQ(2, back.Danger());
  EXPECT_EQ(0x01020304u, back.length);
}

// Read writes file_ to a temporary path, parses it and sends any listing or error text to
// messages_. As the tests below show, listCount 0 lists nothing, 1 lists visible items and 2 lists
// hidden ones too.
class FwItemChain : public ::testing::Test {
protected:
  int Read(int listCount, int selected = -1) {
    const std::string path = folder_.Path() + "/prog";
    EXPECT_TRUE(platform::WriteFileAtomic(path, file_));
    return table_.Read(path, listCount, selected, messages_.File());
  }
  testsupport::TempFolder folder_;
  std::string file_ = std::string(200, 'x');  // stands for the program itself
  fwmanage::ItemTable table_;
  Capture messages_;
};

// Two hundred 'x' bytes hold no descriptor, so the chain is empty and nothing is printed.
TEST_F(FwItemChain, NoItemsWhenTheFileEndsWithoutAMagic) {
  EXPECT_EQ(0, Read(0));
  EXPECT_EQ("", messages_.Text());
}

// Items count back from the end of the file, so the last item appended is index 0. Load reads an
// item's data from the file and sets kFlagLoaded. Loading index 1 before index 0 shows that load
// order does not matter.
TEST_F(FwItemChain, ItemsAreNumberedFromTheEndAndTheirDataIsFound) {
  const auto first = fwtest::PatternImage(300, 1);
  const auto second = fwtest::PatternImage(77, 2);
  AppendItem(file_, ImageDescriptor("first", {0x9514}), first);
  AppendItem(file_, ImageDescriptor("second", {0x9307}), second);
  ASSERT_EQ(2, Read(0, 5));
  EXPECT_EQ("second", table_.At(0).descriptor.name);
  EXPECT_EQ("first", table_.At(1).descriptor.name);
  // The first item appended has its data right after the 200-byte program text, at offset 200.
  EXPECT_EQ(200u, table_.At(1).dataOffset);
  ASSERT_EQ(0, table_.Load(1, messages_.File()));
  ASSERT_EQ(0, table_.Load(0, messages_.File()));
  EXPECT_EQ(first, table_.At(1).data);
  EXPECT_EQ(second, table_.At(0).data);
  EXPECT_TRUE(table_.At(0).descriptor.flags & fwmanage::kFlagLoaded);
}

// The error is printed even with no listing, and it names the item by its one-based number: 1 for
// index 0. The item is flagged corrupted and its length set to 0xFFFFFFFF, yet index 1 is still
// read after it.
TEST_F(FwItemChain, ZeroLengthImageIsCorruptedAndTheChainGoesOn) {
  AppendItem(file_, ImageDescriptor("good", {0x9514}), fwtest::PatternImage(40, 3));
  AppendItem(file_, ImageDescriptor("empty", {0x9514}), {});
  ASSERT_EQ(2, Read(0));
  EXPECT_NE(std::string::npos, messages_.Text().find("Image 1 Illegal Length\n"));
  EXPECT_TRUE(table_.At(0).descriptor.flags & fwmanage::kFlagCorrupted);
  EXPECT_EQ(0xFFFFFFFFu, table_.At(0).descriptor.length);
  EXPECT_EQ("good", table_.At(1).descriptor.name);
}

TEST_F(FwItemChain, ScriptValidationRejectsUnknownFunctionsAndMakesRunCodesAbsolute) {
  // Index 2: a script whose run code 5 names index 7 (listed as entry 8).
  AppendItem(file_, ScriptDescriptor("runs", {0x05, 0x80}), {});
  AppendItem(file_, ImageDescriptor("img", {0x9514}), {1, 2, 3});
  // At index 0, 70 is 0x40 plus 6, a call of function 6, which validation refuses. "1.2" names
  // item 1, action 2, and the whole script is marked corrupted.
  AppendItem(file_, ScriptDescriptor("bad fn", {0x40, 0x71, 70, 0x00}), {});
  ASSERT_EQ(3, Read(2));
  const std::string text = messages_.Text();
  EXPECT_NE(std::string::npos, text.find("Script 1.2 Illegal Function 6\n")) << text;
  EXPECT_TRUE(table_.At(0).descriptor.flags & fwmanage::kFlagCorrupted);
  // Run code 5 at index 2 becomes absolute 2 + 5 = 7, listed one-based as entry 8. The "!!" line
  // here, like the one in the listing test below, comes from an action with 0x80 set.
  EXPECT_EQ(7, table_.At(2).descriptor.actions[0]);
  EXPECT_NE(std::string::npos, text.find("\t   Action 0: Run Entry 8\n\t!! Action 1: Return Failure\n")) << text;
}

TEST_F(FwItemChain, RunCodeBeyondTheTableCannotBeRewritten) {
  for (int i = 0; i < 3; ++i) AppendItem(file_, ImageDescriptor("pad", {0x9514}), {9});
  AppendItem(file_, ScriptDescriptor("far", {63}), {});  // index 1: 63 reaches past item 64
  AppendItem(file_, ImageDescriptor("top", {0x9514}), {9});
  // Index 1 plus relative 63 is 64, which no item number can hold, so the rewrite fails. The
  // message names item 2, action 0, and the script is marked corrupted while all five items still
  // count.
  ASSERT_EQ(5, Read(2));
  EXPECT_NE(std::string::npos, messages_.Text().find("Script 2.0 Rewrite Failed\n"));
  EXPECT_TRUE(table_.At(1).descriptor.flags & fwmanage::kFlagCorrupted);
}

// With a listing level of 1 the hidden image is left out altogether; a second read of the same
// file at level 2 lists it. Its Sigs line skips the 0xFFFF slot and the version prints as four hex
// digits. Offset 0xC8 is the 200 program bytes, and Length 0x10 is the 16 data bytes.
TEST_F(FwItemChain, ListingShowsHiddenItemsOnlyWhenAskedTwice) {
  auto hidden = ImageDescriptor("secret", {0x9514, 0xFFFF, 0x9307});
  hidden.flags = fwmanage::kFlagHidden;
  hidden.version = 0x1A2;
  AppendItem(file_, hidden, fwtest::PatternImage(16, 4));
  AppendItem(file_, ScriptDescriptor("visible", {0x40, 0x00, 0x00, 0x70 | 0x80}), {});
  ASSERT_EQ(2, Read(1));
  std::string once = messages_.Text();
  EXPECT_NE(std::string::npos, once.find("Script 1\n\tName:     visible\n"));
  EXPECT_EQ(std::string::npos, once.find("secret"));
  // The second 0 after a 0 is left out; a clear-flag action shows "!!".
  EXPECT_NE(std::string::npos, once.find("\t   Action 0: Call Function 0 [Erase EEPROM]\n"
                                         "\t   Action 1: Return Success\n"
                                         "\t!! Action 3: Clear Error Flag\n"
                                         "\t   Action 4: Return Success\n\n")) << once;
  fwmanage::ItemTable all;
  Capture listing;
  ASSERT_EQ(2, all.Read(folder_.Path() + "/prog", 2, -1, listing.File()));
  const std::string twice = listing.Text();
  EXPECT_NE(std::string::npos, twice.find("Image 2\n\tName:     secret\n\tSigs:     0x9514, 0x9307\n"
                                          "\tVersion:  01a2\n\tCreated:  ")) << twice;
  EXPECT_NE(std::string::npos, twice.find("\tFlags:    0x0100\n\tOffset:   0x0000C8\n\tLength:   0x00000010\n\n"));
}

// One command line and what parsing plus interpreting must give: the success flag, the exact error
// text on failure, and otherwise the zero-based run index, the port and how often list, force and
// danger were given.
struct ParseCase {
  std::vector<std::string> args;
  bool ok;
  std::string error;  // expected text on failure
  int runIndex, port, list, force, danger;
};

// Numbers read as in C: "0x2" is hex and "010" is octal, so --port=010 is 8. Run numbers are
// one-based on the command line and zero-based in runIndex, so --run=2 stores 1 and --run=0 is
// refused. Short options can be grouped ("-lf") and can take attached values ("-r0x3"). A bare
// COMn word in any case sets the port, and a second such word fails with no message.
TEST(FwCommandLine, OptionFormsValuesAndErrors) {
  const ParseCase cases[] = {
      {{"--run=2"}, true, "", 1, 0, 0, 0, 0},
      {{"-r", "0x2"}, true, "", 1, 0, 0, 0, 0},
      {{"-r0x3", "-lf"}, true, "", 2, 0, 1, 1, 0},
      {{"com5"}, true, "", 0, 5, 0, 0, 0},
      {{"COM7", "--danger", "--danger"}, true, "", 0, 7, 0, 0, 2},
      {{"-port", "3"}, true, "", 0, 3, 0, 0, 0},
      {{"--port=010"}, true, "", 0, 8, 0, 0, 0},
      {{"--list", "--list"}, true, "", 0, 0, 2, 0, 0},
      {{"--force=1"}, false, "Option 'force' has illegal argument\n", 0, 0, 0, 0, 0},
      {{"--bogus"}, false, "Unknown option --bogus\n", 0, 0, 0, 0, 0},
      {{"-lx"}, false, "Unknown Option x in group -lx\n", 0, 0, 0, 0, 0},
      {{"--run"}, false, "Option 'run' missing argument\n", 0, 0, 0, 0, 0},
      {{"--run=2x"}, false, "Option 'run' invalid numeric argument\n", 0, 0, 0, 0, 0},
      {{"--run=0"}, false, "Option 'run' invalid numeric argument\n", 0, 0, 0, 0, 0},
      {{"comX"}, false, "Argument 1 invalid numeric argument\n", 0, 0, 0, 0, 0},
      {{"com5", "com6"}, false, "", 0, 0, 0, 0, 0},
  };
  for (const ParseCase& c : cases) {
    fwmanage::CommandLine line;
    Capture err;
    bool unused = false;
    // InterpretOptions runs only if parsing succeeded. Its last argument is expected to be true
    // exactly when a failure printed nothing, as with two port words.
    const bool ok = fwmanage::ParseOptions(c.args, line, err.File()) && fwmanage::InterpretOptions(line, err.File(), &unused);
    const std::string where = c.args[0];
    ASSERT_EQ(c.ok, ok) << where << ": " << err.Text();
    if (!ok) {
      EXPECT_EQ(c.error, err.Text()) << where;
      EXPECT_EQ(c.error.empty(), unused) << where;
      continue;
    }
    EXPECT_EQ(c.runIndex, line.runIndex) << where;
    EXPECT_EQ(c.port, line.port) << where;
    EXPECT_EQ(c.list, line.counts[fwmanage::kOptList]) << where;
    EXPECT_EQ(c.force, line.counts[fwmanage::kOptForce]) << where;
    EXPECT_EQ(c.danger, line.counts[fwmanage::kOptDanger]) << where;
  }
}

// The legacy form is exactly two words: "-port" in lower case, then COM in any case followed by a
// number.
TEST(FwCommandLine, LegacyFormAndDebugValues) {
  int port = 0;
  EXPECT_TRUE(fwmanage::IsLegacyForm({"-port", "com3"}, &port));
  EXPECT_EQ(3, port);
  EXPECT_TRUE(fwmanage::IsLegacyForm({"-port", "CoM12"}, &port));
  EXPECT_EQ(12, port);
  EXPECT_FALSE(fwmanage::IsLegacyForm({"-port", "3"}, &port));
  EXPECT_FALSE(fwmanage::IsLegacyForm({"-Port", "com3"}, &port));
  EXPECT_FALSE(fwmanage::IsLegacyForm({"-port", "com3", "x"}, &port));

  fwmanage::CommandLine line;
  Capture err;
  // The short and the long spelling add to one count, and the value from --debug=ARG is kept. A
  // bare --debug does not take the next word, which stays positional.
  ASSERT_TRUE(fwmanage::ParseOptions({"-d", "--debug=trace.txt"}, line, err.File()));
  EXPECT_EQ(2, line.counts[fwmanage::kOptDebug]);
  EXPECT_EQ("trace.txt", line.values[fwmanage::kOptDebug]);
  fwmanage::CommandLine bare;
  ASSERT_TRUE(fwmanage::ParseOptions({"--debug", "com4"}, bare, err.File()));
  EXPECT_FALSE(bare.hasValue[fwmanage::kOptDebug]);
  EXPECT_EQ(std::vector<std::string>{"com4"}, bare.positional);
}

// Descriptions start after 24 characters. An option text too long for that column, like the debug
// one, puts its description on the next line, indented to the same column.
TEST(FwCommandLine, UsageTextColumns) {
  Capture err;
  fwmanage::WriteUsage(err.File(), "fwmanage");
  EXPECT_EQ(
      "\nUsage: fwmanage [options]\n\nOptions:\n"
      "  -d, --debug, --debug=ARG\n                        Output debug trace to ARG or console\n"
      "  -l, --list            List scripts and firmware images in loader\n"
      "  -r ARG, --run=ARG     Run script/firmware image number ARG\n"
      "  -f, --force           Force execution of a hidden script/firmware image\n"
      "  --danger              Increase acceptable danger level per occurrence\n"
      "  -p ARG, --port=ARG    Connect to target on COM Port ARG\n\n",
      err.Text());
}

}  // namespace
