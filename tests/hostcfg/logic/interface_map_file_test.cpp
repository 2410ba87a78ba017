// The mapping files of the interface mapping dialog: written and read back,
// files of another interface, kind or variant, files cut short.
#include <gtest/gtest.h>

#include "hostcfg/logic/fieldbus/interface_map_file.h"

namespace {

using namespace hostcfg;

// Bundles two mapping tables and their point-name lists with a directions value bound to them:
// direction 0 points at out and outNames, direction 1 at in and inNames. The directions hold
// addresses of sibling members, so a copy of a Bound would still point into the original's tables
// and lists.
struct Bound {
  MappingTable out, in;
  std::vector<std::string> outNames, inNames;
  MappingDirections d;
  explicit Bound(MappingDirections directions) : d(std::move(directions)) {
    d[0].table = &out;
    d[1].table = &in;
    // Each direction gets 256 default names built from its own itemName, so a file written from a
    // fresh Bound carries the default name of every point.
    outNames = DefaultPointNames(d[0].itemName, 256);
    inNames = DefaultPointNames(d[1].itemName, 256);
    d[0].names = &outNames;
    d[1].names = &inNames;
  }
};

// Writes a table with one output entry, one input entry and one renamed output point, checks the
// file text, then reads it back into a fresh Bound and compares.
TEST(InterfaceMapFile, SaveAndLoadRoundTrip) {
  Bound saved(ModbusDirections());
  // Row 12, channel 2 holds 7; the file shows it as the line "mbs map do 12,2 = 7".
  saved.out.At(12, 2) = 7;
  saved.in.At(127, 1) = 255;
  // Name index 6 appears in the file as "Output   7", so name lines count points from one.
  saved.outNames[6] = "Pump house";
  const std::string file = WriteInterfaceMapFile(ModbusInterface(), saved.d, {1, 0, false});
  // The header "Modbus I/O mapping configuration" has 32 characters, plus CR LF, which makes the
  // 34 compared here.
  EXPECT_EQ(file.substr(0, 34), "Modbus I/O mapping configuration\r\n");
  EXPECT_NE(file.find("\r\nOutput   7 = Pump house\r\n"), std::string::npos);
  EXPECT_NE(file.find("\r\nmbs map do 12,2 = 7\r\n"), std::string::npos);
  // The expected number of line ends is 1 + 2 * (255 + 256) = 1023.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 1 + 2 * (255 + 256));
  // Equal counts of CR and LF mean no line ends in a bare LF.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\r'), std::count(file.begin(), file.end(), '\n'));

  Bound loaded(ModbusDirections());
  // A value that the saved table holds as 0; the equality check further down passes only if the
  // load overwrote it, so a load replaces the table rather than merging into it.
  loaded.out.At(0, 1) = 99;
  EXPECT_EQ(ReadInterfaceMapFile(file, ModbusInterface(), loaded.d, {1, 0, false}, false).outcome,
            MapFileOutcome::Done);
  EXPECT_EQ(loaded.out, saved.out);
  EXPECT_EQ(loaded.in, saved.in);
  EXPECT_EQ(loaded.outNames, saved.outNames);
}

// The first field of the braces picks the name-line width: 0 writes "Output  7 = " with two spaces
// and 1 writes "Output   7 = " with three.
TEST(InterfaceMapFile, NameLinesOfEitherWidthLoad) {
  // A MODBUS file saved under IVC-64 has two-digit name lines; it loads
  // under IVC-PRO too, and the other way round.
  for (int savedUnder : {0, 1}) {
    Bound saved(ModbusDirections());
    saved.out.At(5, 1) = 17;
    const std::string file = WriteInterfaceMapFile(ModbusInterface(), saved.d, {savedUnder, 0, false});
    EXPECT_NE(file.find(savedUnder == 0 ? "Output  7 = " : "Output   7 = "), std::string::npos);
    Bound loaded(ModbusDirections());
    // 1 - savedUnder flips 0 to 1 and 1 to 0, so each file is read under the other width.
    EXPECT_EQ(ReadInterfaceMapFile(file, ModbusInterface(), loaded.d, {1 - savedUnder, 0, false}, false).outcome,
              MapFileOutcome::Done)
        << savedUnder;
    EXPECT_EQ(loaded.out.At(5, 1), 17);
  }
}

// A mux-style value of 3005 edited into a plain Modbus file must load as 0, replacing the 4 set
// beforehand.
TEST(InterfaceMapFile, FileValuesObeyTheReplyRule) {
  Bound saved(ModbusDirections());
  std::string file = WriteInterfaceMapFile(ModbusInterface(), saved.d, {1, 0, false});
  const std::string line = "mbs map do 3,1 = 0\r\n";
  // The find must succeed, so the writer emits a line for the all-zero entry at row 3, channel 1
  // as well.
  file.replace(file.find(line), line.size(), "mbs map do 3,1 = 3005\r\n");
  Bound loaded(ModbusDirections());
  loaded.out.At(3, 1) = 4;
  ASSERT_EQ(ReadInterfaceMapFile(file, ModbusInterface(), loaded.d, {1, 0, false}, false).outcome,
            MapFileOutcome::Done);
  EXPECT_EQ(loaded.out.At(3, 1), 0) << "a mux value outside the mux mode is not used";
  // A default context yields only the two clear commands, which shows the table is all zero.
  EXPECT_EQ(ProgramCommands(ModbusInterface(), loaded.d, {}).size(), 2u) << "and never reaches the host";
}

TEST(InterfaceMapFile, FilesOfAnotherKindOrInterface) {
  Bound map(ParallelDirections());
  // A map file (second field 0) read where a playback file (second field 1) is expected gives
  // WrongKind, and the reverse does too.
  const std::string mapFile = WriteInterfaceMapFile(ParallelInterface(1), map.d, {1, 0, false});
  Bound playback(ParallelDirections());
  EXPECT_EQ(ReadInterfaceMapFile(mapFile, ParallelInterface(2), playback.d, {1, 1, false}, false).outcome,
            MapFileOutcome::WrongKind);
  EXPECT_EQ(WrongKindText("parallel.txt", 1), "Error: File parallel.txt\r\nis a map file, not a playback file.");
  const std::string playbackFile = WriteInterfaceMapFile(ParallelInterface(2), playback.d, {1, 1, false});
  EXPECT_EQ(ReadInterfaceMapFile(playbackFile, ParallelInterface(1), map.d, {1, 0, false}, false).outcome,
            MapFileOutcome::WrongKind);
  EXPECT_EQ(WrongKindText("p.txt", 0), "Error: File p.txt\r\nis a playback file, not a map file.");

  // An IVC-64 file opened in IVC-PRO mode: offline the user may switch.
  Bound ivc(IvcDirections(0));
  const std::string ivc64 = WriteInterfaceMapFile(IvcInterface(0), ivc.d, {0, 0, false});
  // Same interface but another variant, read with the last argument true, reports OtherVariant and
  // names variant 0 so the user can be asked to switch.
  const MapFileLoad offline = ReadInterfaceMapFile(ivc64, IvcInterface(1), ivc.d, {1, 0, false}, true);
  EXPECT_EQ(offline.outcome, MapFileOutcome::OtherVariant);
  EXPECT_EQ(offline.otherVariant, 0);
  EXPECT_EQ(SwitchVariantQuestion("a.txt", IvcInterface(1), 0),
            "Error: File a.txt\r\nis not a IVC-PRO I/O mapping configuration file.\nWould you like to switch to "
            "IVC-64 mode to use this file?");
  // The same file with the last argument false is refused as WrongInterface instead of offering
  // the switch.
  EXPECT_EQ(ReadInterfaceMapFile(ivc64, IvcInterface(1), ivc.d, {1, 0, false}, false).outcome,
            MapFileOutcome::WrongInterface);
  EXPECT_EQ(ReadInterfaceMapFile(ivc64, IvcInterface(0), ivc.d, {0, 0, false}, true).outcome, MapFileOutcome::Done);
  // A file of another interface is refused even with switching allowed.
  EXPECT_EQ(ReadInterfaceMapFile(ivc64, ModbusInterface(), ivc.d, {0, 0, false}, true).outcome,
            MapFileOutcome::WrongInterface);
  // A 60-character file name appears cut to its first 44 characters in the message.
  EXPECT_EQ(NotInterfaceFileText(std::string(60, 'n'), ModbusInterface()),
            "Error: File " + std::string(44, 'n') + "\r\nis not a Modbus I/O mapping configuration file.");
}

// A file cut short after its names loads as Done and leaves the tables as they were; a line that
// breaks the format fails the whole read.
TEST(InterfaceMapFile, CutShortAndBrokenFiles) {
  Bound saved(ModbusDirections());
  saved.out.At(1, 1) = 8;
  const std::string file = WriteInterfaceMapFile(ModbusInterface(), saved.d, {1, 0, false});
  // Cut after the output names: the tables keep their values.
  const std::size_t names = file.find("mbs map do 0,1");
  Bound loaded(ModbusDirections());
  loaded.out.At(1, 1) = 3;
  loaded.in.At(2, 2) = 4;
  EXPECT_EQ(ReadInterfaceMapFile(file.substr(0, names), ModbusInterface(), loaded.d, {1, 0, false}, false).outcome,
            MapFileOutcome::Done);
  // The file holds 8 at row 1, channel 1 and 0 at row 2, channel 2, yet the preset 3 and 4 survive
  // because no map lines were read.
  EXPECT_EQ(loaded.out.At(1, 1), 3);
  EXPECT_EQ(loaded.in.At(2, 2), 4);

  const std::pair<const char*, const char*> broken[] = {
      {"mbs map do 1,1 = 8", "mbs map do 1,2 = 8"},   // the channel out of order
      {"mbs map do 1,1 = 8", "mbs map do 1,1 = x"},   // no number
      {"mbs map do 1,1 = 8", "ivc map do 1,1 = 8"},   // another interface's line
      {"Output   7 = ", "Output   8 = "},             // a point out of order
  };
  // Each case edits a fresh copy of the good file, so only one fault is present per read.
  for (const auto& [from, to] : broken) {
    std::string bad = file;
    // find returns the first occurrence only, so just one line is changed in each copy.
    bad.replace(bad.find(from), std::string(from).size(), to);
    Bound b(ModbusDirections());
    EXPECT_EQ(ReadInterfaceMapFile(bad, ModbusInterface(), b.d, {1, 0, false}, false).outcome,
              MapFileOutcome::ReadError)
        << to;
  }
  EXPECT_EQ(MapFileReadError("f.txt"), "Error reading file f.txt");
}

}  // namespace
