// The tables reader on the generator's ZERUL file and on small changes of
// it, the script instructions, and the tables section of the capture.
#include "sysdef/parser/script_assembler.h"
#include "tests/sysdef/sysdef_fixture.h"

namespace sysdeftest {
namespace {

std::string TablesFixture() { return Fixture("tables/Tables.tavix"); }

std::string Words(const std::vector<uint16_t>& words) {
  std::string out;
  char cell[6];
  for (uint16_t w : words) {
    std::snprintf(cell, sizeof cell, "%04X", w);
    if (!out.empty()) out += ' ';
    out += cell;
  }
  return out;
}

// The tables file read in a load with `units` other units.
int ReadTables(Load& load, const std::string& text, int units = 5) {
  load.model.otherUnitCount = units;
  load.Write("Tables.tavix", text);
  return load.model.ParseTablesFile("Tables.tavix");
}

TEST(TablesReader, ZerulFileAssemblesIntoTheHandWorkedBlock) {
  Load load(false);
  ASSERT_EQ(ReadTables(load, TablesFixture()), 0);
  ASSERT_EQ(load.model.tables.blocks.size(), 1u);
  const std::string expected =
      // FORMAT 0; BIT_SIZE (1) | SORT_BY_NAME (0x10); 5 units; 2 columns;
      // the columns at code words 0 and 16, after the two offset words.
      "0000 0011 0005 0002 0002 0012 "
      // Column 1: NON_UNITS (0x10 + 1) at SCRMAP 10501, one script run for
      // the whole table: shape 1 x 2 TABLE writes.
      "0011 2905 0001 0002 0002 "
      // MOV #0, TABLE (indexed): 0x4000 + dst mode 1 << 7 + IMM mode 3 << 4 + R3
      "40B3 0000 "
      // CALL getBase (FUNC: mode 1, register 1, the function as its word)
      "1291 0001 "
      // MOV RESULT, UNIT
      "4504 "
      // CALL unitPresent
      "1291 0000 "
      // XOR #1, RESULT
      "E035 0001 "
      // MOV RESULT, TABLE
      "4583 "
      // return
      "1300 "
      // Column 2: UNITS_ONLY | GROUP_BY_UNIT (0x12), results following column
      // 1's two (10503), per unit: shape 1 x 2.
      "0012 2907 0001 0002 0002 "
      // MOV.B #47, R5
      "4075 002F "
      // CMP.B status(UNIT), R5
      "9455 0000 "
      // MOV SR, TABLE
      "4283 "
      // CALL unitPresent; XOR #1, RESULT; MOV RESULT, TABLE; return
      "1291 0000 E035 0001 4583 1300";
  EXPECT_EQ(Words(load.model.tables.blocks[0]), expected);
  // Column 1's two results and column 2's two per unit for 5 units: range 1
  // from offset 500 over 2 + 10.
  EXPECT_EQ(load.model.mapping.ranges[1].lowest, 500);
  EXPECT_EQ(load.model.mapping.ranges[1].span, 12);
}

TEST(TablesReader, TablesColumnsAndResults) {
  const std::string zerul = TablesFixture();
  {
    // A second TABDEF finishes the first table.
    Load load(false);
    ASSERT_EQ(ReadTables(load, zerul + "TABDEF( SECOND, FORMAT_2 | WORD_SIZE | SWAP_BYTES | SORT_BY_ESN )\r\n"), 0);
    ASSERT_EQ(load.model.tables.blocks.size(), 2u);
    EXPECT_EQ(load.model.tables.blocks[0].size(), 38u);
    EXPECT_EQ(Words(load.model.tables.blocks[1]), "0002 002B 0005 0000");
  }
  {
    // A column without a script: its offset is 0 in the finished block.
    Load load(false);
    ASSERT_EQ(ReadTables(load, WithLinesAfter(zerul, 6, {"TABSCR( empty )"})), 0);
    const auto& block = load.model.tables.blocks.at(0);
    EXPECT_EQ(block[sysdef::kTableColumns], 3);
    EXPECT_EQ(block[4], 0) << "no script";
    EXPECT_EQ(block[5], 3 + 5) << "the next column after the empty one's five header words";
  }
  {
    // A UNITS_ONLY column with three TABLE writes over 5 units reserves 15
    // addresses; the next column follows them.
    Load load(false);
    ASSERT_EQ(ReadTables(load, JoinLines({"TABDEF( T, FORMAT_0 | BYTE_SIZE )", "TABSCR( per unit )",
                                          "SCRDEF( UNITS_ONLY | GROUP_BY_DATA )", "SCRMAP( 20101 )",
                                          "SCRIPT( MOV, 1, IMM, TABLE, INDIR, 1 )",
                                          "SCRIPT( MOV, 2, IMM, TABLE, INDIR, 1 )",
                                          "SCRIPT( MOV, 3, IMM, TABLE, INDIR, 1 )", "TABSCR( next )",
                                          "SCRDEF( EVERYONE )", "SCRMAP( FOLLOW )",
                                          "SCRIPT( MOV, 4, IMM, TABLE, INDIR, 1 )"})),
              0);
    const auto& block = load.model.tables.blocks.at(0);
    // GROUP_BY_DATA: 0x22 without 0x10, so shape 3 x 1.
    EXPECT_EQ(Words({block.begin() + 6, block.begin() + 11}), "0022 4E85 0003 0001 0003");
    EXPECT_EQ(block[6 + 5 + 6 + 1 + 1], 0x4E85 + 15) << "the second column's results";
    EXPECT_EQ(load.model.mapping.ranges[2].lowest, 100);
    EXPECT_EQ(load.model.mapping.ranges[2].span, 16) << "15 results, then EVERYONE's one";
  }
}

TEST(TablesReader, ErrorsAndWhatTheyLeave) {
  const std::string zerul = TablesFixture();
  struct Case {
    std::string text;
    int code;
  };
  std::vector<std::string> many;
  for (int i = 0; i < 21; ++i) many.push_back("TABDEF( T" + std::to_string(i) + ", FORMAT_0 | BYTE_SIZE )");
  std::vector<std::string> wide = {"TABDEF( T, FORMAT_0 | BYTE_SIZE )"};
  for (int i = 0; i < 18; ++i) wide.push_back("TABSCR( c )");
  const Case cases[] = {
      {WithLine(zerul, 23, "SCRIPT( MOV,  47, IMM, R5, REG, 1"), -260},
      {WithLine(zerul, 6, "TABDEF( ZERUL_BITS, BIT_SIZE )"), -204},
      {WithLine(zerul, 6, "TABDEF( ZERUL_BITS, FORMAT_0 | LITTLE_ENDIAN )"), -204},
      {WithLine(zerul, 8, "SCRDEF( SOMEONE )"), -204},
      {WithLine(zerul, 19, "SCRDEF( UNITS_ONLY )"), -204},
      {WithLine(zerul, 11, "SCRIPT( MOV, 0, IMM )"), -200},
      // Names the reader cannot resolve.
      {WithLine(zerul, 11, "SCRIPT( MOVE, 0, IMM, TABLE, INDIR, 0 )"), -201},
      {WithLine(zerul, 11, "SCRIPT( MOV, 0, IMM, R16, INDIR, 0 )"), -201},
      {WithLine(zerul, 11, "SCRIPT( MOV, 0, IMMEDIATE, TABLE, INDIR, 0 )"), -201},
      {WithLine(zerul, 13, "SCRIPT( CALL, GetTime, FUNC, 0 )"), -201},
      {WithLine(zerul, 11, "SCRIPT( MOV, 0, IMM, TABLE, INDIR, Long )"), -201},
      {WithLine(zerul, 11, "SCRIPT( JMP, Nowhere )"), -201},
      {WithLine(zerul, 11, "SCRIPT( MOV, 0, IMM, R4, INDIR, 0 )"), -201},
      // More than 20 tables or 17 columns.
      {JoinLines(many), -204},
      {JoinLines(wide), -204},
      // Table statements outside a table or column.
      {"SCRIPT( MOV, 0, IMM, TABLE, INDIR, 0 )\n", -204},
      {"TABSCR( c )\n", -204},
  };
  for (const Case& c : cases) {
    Load load(false);
    EXPECT_EQ(ReadTables(load, c.text), c.code) << c.text.substr(0, 400);
  }
  // The tables finished before an error stay.
  Load load(false);
  EXPECT_EQ(ReadTables(load, JoinLines(many)), -204);
  EXPECT_EQ(load.model.tables.blocks.size(), 20u);
  EXPECT_EQ(load.model.ParseTablesFile("Missing.tavix"), -213);
}

TEST(TablesReader, JumpsCountWordsFromTheWordAfterTheJump) {
  Load load(false);
  ASSERT_EQ(ReadTables(load, JoinLines({"TABDEF( T, FORMAT_0 | WORD_SIZE )", "TABSCR( loop )", "SCRDEF( EVERYONE )",
                                        "SCRLAB( top )", "SCRIPT( MOV, 1, IMM, TABLE, INDIR, 0 )",
                                        "SCRIPT( JNZ, done )", "SCRIPT( JMP, Top )", "SCRLAB( done )",
                                        "SCRIPT( RETI, 0, REG, 0 )"})),
            0);
  const auto& block = load.model.tables.blocks.at(0);
  // Code from block word 5: header 5..9, MOV at 10 and 11, JNZ at 12, JMP at
  // 13, done at 14. JNZ (0x2000) jumps +1; JMP (0x3C00) -4 in ten bits.
  EXPECT_EQ(Words({block.begin() + 12, block.end()}), "2001 3FFC 1300 1300");

  sysdef::ScriptInstruction far;
  ASSERT_EQ(sysdef::AssembleScript("JMP, somewhere", far), 0);
  uint16_t word = far.words[0];
  EXPECT_TRUE(sysdef::SetJumpOffset(word, -512));
  EXPECT_EQ(word, 0x3E00);
  EXPECT_FALSE(sysdef::SetJumpOffset(word, 512));
  EXPECT_FALSE(sysdef::SetJumpOffset(word, -513));
}

TEST(TablesSection, UnitsInTheOrderOfTheFirstTable) {
  // Three units on network 2 added B, C, A (unit-list indexes 1, 2, 3) and
  // one without a network; four other units in all.
  struct Case {
    const char* sort;
    const char* units;
  };
  const Case cases[] = {{"SORT_BY_ESN", "0002 0001 0003 0003"}, {"SORT_BY_NAME", "0003 0001 0002 0002"}};
  for (const Case& c : cases) {
    Load load;
    const std::pair<const char*, const char*> units[] = {
        {"Pump B.tavix", "7420000000000052"}, {"Pump C.tavix", "7420000000000051"},
        {"Pump A.tavix", "7420000000000053"}, {"Pump D.tavix", "7420000000000050"}};
    for (const auto& [file, esn] : units) {
      std::vector<std::string> lines = {"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", std::string("CRDESN( ") + esn + " )"};
      if (std::string(file) != "Pump D.tavix") lines.push_back("NETDEC( 2 )");
      ASSERT_EQ(load.AddUnit(file, JoinLines(lines)), 0) << file;
    }
    ASSERT_EQ(ReadTables(load, JoinLines({std::string("TABDEF( T, FORMAT_0 | BYTE_SIZE | ") + c.sort + " )",
                                          "TABSCR( none )"}),
                         load.model.otherUnitCount),
              0);
    std::vector<uint8_t> section;
    const int length = load.model.BuildTablesSection(section);
    ASSERT_EQ(length, static_cast<int>(section.size()));
    std::vector<uint16_t> words;
    for (std::size_t i = 0; i + 1 < section.size(); i += 2) words.push_back(static_cast<uint16_t>(section[i] << 8 | section[i + 1]));
    const std::string flags = std::string(c.sort) == "SORT_BY_ESN" ? "0022" : "0012";
    // 0x0101, U, the units (the last repeated for the unit without a
    // network), 4 + T + 10 table words, 0x0101, U, T, the table's offset,
    // the table: header, its empty column at 0, the column's five words.
    EXPECT_EQ(Words(words), std::string("0101 0004 ") + c.units + " 000F 0101 0004 0001 0001 0000 " + flags +
                                " 0004 0001 0000 0000 0000 0000 0000 0000")
        << c.sort;
  }
  sysdef::SystemCompiler none;
  std::vector<uint8_t> out;
  EXPECT_EQ(none.BuildTablesSection(out), 0) << "no tables, no section";
}

}  // namespace
}  // namespace sysdeftest
