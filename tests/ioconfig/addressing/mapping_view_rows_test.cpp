// Every cell of the Mapping View's LIST1, column by column, on each bus and
// range the view offers: the rows, their IDs and order, and each value with
// its storage class. The expected digests were taken from the view as it
// was first built; a change of any cell, of a row's place or of a value's
// type (a number stored as text sorts differently) shows as the column
// whose digest moved.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ioconfig/addressing/lists/mapping_view.h"
#include "tests/ioconfig/addressing/mapping_lists_fixture.h"

using namespace ioconfig;
using listtest::MappingListsTest;
namespace userdb = testsupport::userdb;

namespace {

// "rows=N", then "<column>=<FNV-1a 64 of its values in ID order>" for each
// column of LIST1.
std::string DigestOfList1(sqlite3* scratch) {
  // Steps through LIST1 once in ID order, keeping one running hash per column. If the query cannot
  // be prepared, for instance because LIST1 is missing, the result is the text "no LIST1", which
  // no expected digest equals.
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(scratch, "SELECT * FROM LIST1 ORDER BY ID", -1, &stmt, nullptr) != SQLITE_OK) {
    // sqlite3_finalize on a null statement does nothing, so this call is harmless when prepare
    // left stmt null.
    sqlite3_finalize(stmt);
    return "no LIST1";
  }
  // The column count comes from the statement, so an added or removed column changes the number of
  // name=hash pairs.
  const int columns = sqlite3_column_count(stmt);
  // Every column starts from the FNV-1a 64 offset basis.
  std::vector<std::uint64_t> hashes(columns, 1469598103934665603ULL);
  // FNV-1a: each byte is xored in and the result is multiplied by the 64-bit FNV prime. The
  // product wraps modulo 2^64 because the type is unsigned.
  auto mix = [](std::uint64_t& h, const unsigned char* bytes, int n) {
    for (int i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ULL;
  };
  int rows = 0;
  // ORDER BY ID makes each hash depend on the order of the rows as well as their content.
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < columns; ++c) {
      // The storage class is read before sqlite3_column_text, because that call may convert the
      // value and leave the type undefined. As a digit from '1' for integer to '5' for null, it
      // makes integer 5 and text '5' hash differently.
      const unsigned char type = static_cast<unsigned char>('0' + sqlite3_column_type(stmt, c));
      mix(hashes[c], &type, 1);
      // For a NULL value, column_text gives a null pointer and column_bytes gives 0, so mix reads
      // nothing and only the type digit marks the value.
      mix(hashes[c], sqlite3_column_text(stmt, c), sqlite3_column_bytes(stmt, c));
      // The 0x1f byte closes each value, so "ab" followed by "c" in the next row cannot hash the
      // same as "a" followed by "bc".
      const unsigned char end = 0x1f;
      mix(hashes[c], &end, 1);
    }
  }
  // The digest opens with the row count, which is the prefix Build compares with the count
  // BuildMappingView returns.
  std::string digest = "rows=" + std::to_string(rows);
  for (int c = 0; c < columns; ++c) {
    // The buffer holds sixteen hex digits plus the terminating null; %016llx pads with zeros, so
    // every hash is 16 characters long.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hashes[c]));
    // Column names come from the statement, so a renamed column changes the digest text even when
    // its values do not change.
    digest += std::string(" ") + sqlite3_column_name(stmt, c) + "=" + hex;
  }
  sqlite3_finalize(stmt);
  return digest;
}

// One call of the view: the system, the range combo text, whether only used addresses are listed,
// the channel, and the expected digest.
struct ViewCase {
  int systemId;
  const char* range;
  bool usedOnly;
  int channel;
  const char* digest;
};

// Adds one fixed set of mappings on every standard system, then builds LIST1 for each case and
// returns its digest.
class MappingViewRowsTest : public MappingListsTest {
protected:
  // The base SetUp fills the scratch lists before any mapping is added.
  void SetUp() override {
    MappingListsTest::SetUp();
    // MODBUS, in each alias mode: single addresses on every range, a block
    // on the bits, the byte outputs, the byte inputs and the word inputs, a
    // byte beyond the first 1250 of its range, and a playback input.
    for (int system : {userdb::kModbusDefault, userdb::kModbusV1, userdb::kModbusMode7}) {
      // All three MODBUS alias modes get the same rows, so any difference between their full-range
      // digests comes from the mode and not from the data.
      db_.AddMapping(Param(system, "DO", "desired"), 9);
      db_.AddMapping(Param(system, "DI", "value"), 10005);
      db_.AddMapping(Param(system, "DRILLDOWN", "drilldown"), 100, 'W');
      db_.AddMapping(Param(system, "INFORMATION", "avail_units"), 20001, 'W');
      // bitmap_sizes is looked up by name alone, taking the lowest IOParamID on the system,
      // because the checked Param helper below needs an IO type.
      db_.AddMapping(static_cast<int>(testsupport::QueryInt(
                         db_.User(), "SELECT MIN(IOParamID) FROM IOParams_View WHERE ParamName = 'bitmap_sizes' AND "
                                     "SystemID = " + std::to_string(system))),
                     30003, 'R');
      db_.AddMapping(Param(system, "ZerulTable", "ZerulTable"), 50001, 'R');
      db_.AddMapping(Param(system, "DO", "desired"), 25000, 'W');
      db_.AddMapping(Param(system, "DI", "value"), 40007, 'W');
      db_.AddMapping(Param(system, "DI", "value"), 52000, 'R');
      // Rows sharing an address: two mapped at one, and an input mapped at
      // an output's address beside its free row.
      db_.AddMapping(Param(system, "DO", "desired"), 40007, 'W');
      db_.AddMapping(Param(system, "DI", "value"), 11, 'R');
    }
    // v1 layout: a bit input in its window, and outputs read back.
    db_.AddMapping(Param(userdb::kModbusV1, "DI", "value"), 12600, 'R');
    db_.AddMapping(Param(userdb::kModbusV1, "DO", "desired"), 2000, 'W');
    db_.AddMapping(Param(userdb::kModbusV1, "DO", "desired"), 40481, 'W');
    // A playback entry on the default system's DI. Among the full-range MODBUS cases, only the
    // default system's Playback digest differs from its empty columns.
    db_.AddPlayback(db_.IoId(userdb::kModbusDefault, "DI"), 5);

    // The IVC Mux rows pass two further arguments to AddMapping. The channel-3 case keeps the same
    // row count and ID digest as channel 0, but its UNIT, CARD, IO, IOType, Param and IOID digests
    // differ.
    db_.AddMapping(Param(userdb::kIvcMux, "DO", "desired"), 260, 0, 2);
    db_.AddMapping(Param(userdb::kIvcMux, "DI", "value"), 16145, 0, 1);
    db_.AddMapping(Param(userdb::kIvcMux, "DI", "value"), 16660, 0, 3);
    db_.AddMapping(Param(userdb::kIvcPro, "DO", "desired"), 7);
    db_.AddMapping(Param(userdb::kIvcPro, "DI", "value"), 10770);
    db_.AddMapping(Param(userdb::kIvc64, "DO", "desired"), 5);
    db_.AddMapping(Param(userdb::kIvc64, "INFORMATION", "avail_units"), 7);
    db_.AddMapping(Param(userdb::kParallel, "DO", "desired"), 3);
    db_.AddMapping(Param(userdb::kParallel, "DI", "value"), 10003);
    // Two Elgal rows are added through AddElgalMapping; the used-only BIT Input case finds exactly
    // one row.
    db_.AddElgalMapping(Param(userdb::kElgal, "DI", "value"), 3, "DI", 5, 17);
    db_.AddElgalMapping(Param(userdb::kElgal, "DO", "desired"), 1, "DO", 0, 3);
  }

  // Hides the fixture's Param, so every lookup in this class fails with its system, IO type and
  // name when the catalogue lacks the parameter, instead of mapping an ID that is not positive.
  int Param(int systemId, const std::string& ioType, const std::string& name) {
    const int id = MappingListsTest::Param(systemId, ioType, name);
    EXPECT_GT(id, 0) << systemId << " " << ioType << " " << name;
    return id;
  }

  // The page always starts on BIT Output. The range the view shows comes from request.range, which
  // is the combo text, such as "BIT    Output", with its spacing.
  std::string Build(const ViewCase& c) {
    const MappingPageState state = Page(c.systemId, RangeKind::kBitW);
    MappingViewRequest request;
    request.state = &state;
    // v1 compatibility is requested only for the v1 system. The state's own v1CompatMode was
    // already read from the catalogue in Page.
    request.v1Compat = c.systemId == userdb::kModbusV1;
    request.range = c.range;
    request.usedAddressOnly = c.usedOnly;
    request.channel = c.channel;
    const int rows = BuildMappingView(Db(), request);
    ExpectDisplayOrder("LIST1");
    const std::string digest = DigestOfList1(db_.Scratch());
    // substr up to the first space takes "rows=N", so the count BuildMappingView returns must
    // equal the number of rows actually in LIST1.
    EXPECT_EQ(digest.substr(0, digest.find(' ')), "rows=" + std::to_string(rows));
    return digest;
  }
};

TEST_F(MappingViewRowsTest, EveryCellOfEachBusAndRangeIsAsBefore) {
  // Digests that repeat within a case mark columns holding the same typed values row by row. In
  // the default full-range case, V1_Type, IVC and Name share one; in the IVC64 case, ADDR matches
  // ID. The Elgal cases carry a different set of column names, so the digest also pins the shape
  // of the table.
  const ViewCase cases[] = {
      {userdb::kModbusDefault, "(Full Range)", false, 0,
       "rows=59324 ID=9a97763750f7ea5e Access=aaea3e83b9340472 ADDR=4abaeb60f878c783 BIT_W=9bf29f316207dc67"
       " BIT_R=22f064a8b94ce9a1 WORD_W=f43017c32de04aad WORD_R=89d22fa64b342545 V1_Type=05062f927ed83d93"
       " UNIT=21c7f161cbd90854 CARD=f78995590e65e282 IO=4aa4e18df6b633ce IOType=b20ad15b5e26d7fe"
       " Playback=af68683382efec2f Param=57ba6f410b372167 ESN=246d98dec7b3199d MODBUS=e7b7a583d3fd7281"
       " Occupied=89150931cc50343a IVC=05062f927ed83d93 Name=05062f927ed83d93 IOID=bd2fa195208dc32b"
       " SortAdj=a4781c8512e28841"},
      {userdb::kModbusDefault, "(Full Range)", true, 0,
       "rows=11 ID=70b0ddd68b7f882b Access=f26625dafebc6c43 ADDR=5bfcdf02a83485c1 BIT_W=a5ca0e3cc0aa7467"
       " BIT_R=ea459b698ee2fed5 WORD_W=9deb9f5906d0b779 WORD_R=ed9b46299e27d3b9 V1_Type=2cf7b2929fc2193f"
       " UNIT=585fa674526362c0 CARD=c06c361de70d9712 IO=a83bd48b491c3c7e IOType=97c668ca3f0733de"
       " Playback=c0d85b83407eeb53 Param=2c8b7e7d34acf593 ESN=7628950e4de110b1 MODBUS=86a6b39034155ec3"
       " Occupied=4fdbf37d0564704a IVC=2cf7b2929fc2193f Name=2cf7b2929fc2193f IOID=a3defd7b3fadc57b"
       " SortAdj=725ac35bdffde46f"},
      {userdb::kModbusDefault, "BIT    Output", false, 0,
       "rows=9393 ID=d7fc2518aad547d8 Access=4843ca1844851d7e ADDR=4a14b71c8a94ec7e BIT_W=75b88dccdb5b26ee"
       " BIT_R=3dd2693f011fb447 WORD_W=3dd2693f011fb447 WORD_R=3dd2693f011fb447 V1_Type=3dd2693f011fb447"
       " UNIT=54df23ecab59407e CARD=e76d9d8e2b7f72c5 IO=1caf27c425a4281d IOType=4f544d5e5759b865"
       " Playback=3dd2693f011fb447 Param=74e216d737d79ef2 ESN=944b8a1b956ef513 MODBUS=4a14b71c8a94ec7e"
       " Occupied=7178810b57546e64 IVC=3dd2693f011fb447 Name=3dd2693f011fb447 IOID=3613dc81ae832488"
       " SortAdj=f20a11ef7883b05d"},
      {userdb::kModbusDefault, "BYTE    Output", false, 0,
       "rows=10000 ID=4d9bead79fdd8de0 Access=0b69a57be566d613 ADDR=453e8f2a08ee492a BIT_W=f4e75b6f48588643"
       " BIT_R=f4e75b6f48588643 WORD_W=f4e75b6f48588643 WORD_R=f4e75b6f48588643 V1_Type=f4e75b6f48588643"
       " UNIT=686d0c144faf676c CARD=7b5cb632f00cedc0 IO=9b2777b023ff2b71 IOType=2fc4e5c563c10696"
       " Playback=f4e75b6f48588643 Param=967ce26b5dfd84e3 ESN=69ae5705c46d3c51 MODBUS=5bce7d15d5d5ec7e"
       " Occupied=f4e75b6f48588643 IVC=f4e75b6f48588643 Name=f4e75b6f48588643 IOID=911c5a521aaf8838"
       " SortAdj=153406c6861907bf"},
      {userdb::kModbusDefault, "BYTE    Input", false, 0,
       "rows=9991 ID=0417906569517ddd Access=ee0d0ba307561dab ADDR=f5e354bcc72a2487 BIT_W=654896c6971b72cf"
       " BIT_R=d26747c7358f1ad1 WORD_W=654896c6971b72cf WORD_R=654896c6971b72cf V1_Type=654896c6971b72cf"
       " UNIT=4559b83d93eab8eb CARD=c67e49ef639912ac IO=bd6d7bdd5eb4ec1b IOType=c226f848b25af74a"
       " Playback=654896c6971b72cf Param=03197857f85c1dcf ESN=2d02abd7dd28c755 MODBUS=900bc0e66eb8503e"
       " Occupied=375520fe9cdcccc8 IVC=654896c6971b72cf Name=654896c6971b72cf IOID=7250501f000fbbb1"
       " SortAdj=2ed1736ab78d26e2"},
      {userdb::kModbusDefault, "WORD    Input", false, 0,
       "rows=9969 ID=19843b8622d24d5c Access=5ceb74349a1b465b ADDR=20961d29af3119ca BIT_W=f76c34c1c3b47f47"
       " BIT_R=f76c34c1c3b47f47 WORD_W=f76c34c1c3b47f47 WORD_R=5d4acc14557f3d61 V1_Type=f76c34c1c3b47f47"
       " UNIT=78ad17542b0cf01c CARD=4cfd32dc56b19ba1 IO=2c5759d0b628bff6 IOType=b11e1bdb8d6acac6"
       " Playback=040433097d7a2a44 Param=c2000b9af9121fe8 ESN=2e8ce7f26ce9c673 MODBUS=c652e1c6ba15500e"
       " Occupied=1eeb0db4ab0cdc99 IVC=f76c34c1c3b47f47 Name=f76c34c1c3b47f47 IOID=60381b09aacc914e"
       " SortAdj=19c1d934f2b863ac"},
      {userdb::kModbusDefault, "WORD    Input", true, 0,
       "rows=2 ID=55bf4f98752f9396 Access=f30bd43ab757d3b3 ADDR=f7dff25ee1dfaac7 BIT_W=fab69a4a384aafeb"
       " BIT_R=fab69a4a384aafeb WORD_W=fab69a4a384aafeb WORD_R=a545477dfeca8dbd V1_Type=fab69a4a384aafeb"
       " UNIT=bcce8122b395d988 CARD=06db6cb628da1111 IO=e23a496759439b76 IOType=b0761e32f1536d9e"
       " Playback=60653849fd2ae5b0 Param=45fadb3cc10c2f30 ESN=1b0743ad298ef53b MODBUS=a545477dfeca8dbd"
       " Occupied=daeb18700d1c7fa1 IVC=fab69a4a384aafeb Name=fab69a4a384aafeb IOID=af5f6bb2aefc514a"
       " SortAdj=b76cdf935480a71b"},
      {userdb::kModbusV1, "(Full Range)", false, 0,
       "rows=59324 ID=9a97763750f7ea5e Access=aaea3e83b9340472 ADDR=4abaeb60f878c783 BIT_W=dcec2dd39fdf36d5"
       " BIT_R=a8ac3527802c984d WORD_W=8ea370c1ea5baa6a WORD_R=89d22fa64b342545 V1_Type=0c91c2f1b32ee6aa"
       " UNIT=7978f2d5b641f153 CARD=ea0b101d2be483e9 IO=116af46e329ede3a IOType=03722a5f4c9ff62d"
       " Playback=05062f927ed83d93 Param=69415864f3b34176 ESN=5b4249cc35fda9fb MODBUS=dc5dffc61badc0a5"
       " Occupied=89150931cc50343a IVC=05062f927ed83d93 Name=05062f927ed83d93 IOID=5ac181860d3f3b5c"
       " SortAdj=b682c49444d05659"},
      {userdb::kModbusV1, "(Full Range)", true, 0,
       "rows=14 ID=3a908bfbdd8aaa35 Access=cc62bda8b24071a3 ADDR=56cfaddb8f9f8b45 BIT_W=42005fa45d641755"
       " BIT_R=2fefe03f42855971 WORD_W=b3600043245189fe WORD_R=280acf1c11c0e02d V1_Type=3c8939be712da346"
       " UNIT=5d1967c357ffccdf CARD=80561fe98694086d IO=a9758a4df65f99be IOType=24d3d2cd12597ce5"
       " Playback=ff6123dfa1952a7b Param=1bd5f64b40fd654a ESN=c7939b684ee35413 MODBUS=0a2939a3ddffb6e6"
       " Occupied=eb883f273a1f460a IVC=ff6123dfa1952a7b Name=ff6123dfa1952a7b IOID=ade052ce24d5b258"
       " SortAdj=27a36f6f6ed5342b"},
      {userdb::kModbusV1, "BIT    Input", false, 0,
       "rows=10000 ID=4d9bead79fdd8de0 Access=7cb59ded09ac9f03 ADDR=88adfc354810f894 BIT_W=bfcbd66bbd59ff93"
       " BIT_R=d0568aee1be29aba WORD_W=7f4c8138bf19c0b7 WORD_R=f4e75b6f48588643 V1_Type=7777784e27709a85"
       " UNIT=0b849c9067cb2fb3 CARD=b6312a16ccaa2b41 IO=7e1ca325490446bb IOType=3f19985aaaa0f6df"
       " Playback=f4e75b6f48588643 Param=7e7efe1129d731fd ESN=e7b5d57ea3410a33 MODBUS=88adfc354810f894"
       " Occupied=f4e75b6f48588643 IVC=f4e75b6f48588643 Name=f4e75b6f48588643 IOID=3a98085cf0b8cbff"
       " SortAdj=77e4dcf0a7317495"},
      {userdb::kModbusMode7, "(Full Range)", false, 0,
       "rows=59324 ID=9a97763750f7ea5e Access=aaea3e83b9340472 ADDR=4abaeb60f878c783 BIT_W=a718a998ae626d78"
       " BIT_R=4f34e980bcb234db WORD_W=66c92e8d8d883f21 WORD_R=d87be14b9a953a8d V1_Type=05062f927ed83d93"
       " UNIT=913cbb9f7f65fd17 CARD=f78995590e65e282 IO=4aa4e18df6b633ce IOType=b20ad15b5e26d7fe"
       " Playback=05062f927ed83d93 Param=57ba6f410b372167 ESN=807e243ca7167111 MODBUS=dc5dffc61badc0a5"
       " Occupied=89150931cc50343a IVC=05062f927ed83d93 Name=05062f927ed83d93 IOID=d33dbb73abee1d2f"
       " SortAdj=a4781c8512e28841"},
      {userdb::kIvcMux, "(Full Range)", false, 0,
       "rows=4096 ID=a734d460bbb555dc Access=083071d948893b83 ADDR=c69d481f9b2e7b6c BIT_W=632dc650ca7bc383"
       " BIT_R=632dc650ca7bc383 WORD_W=632dc650ca7bc383 WORD_R=632dc650ca7bc383 V1_Type=632dc650ca7bc383"
       " UNIT=c1f5716904a65fe5 CARD=4381d793e6be4906 IO=1e9e702c651d6f39 IOType=b658421280baebaa"
       " Playback=632dc650ca7bc383 Param=6a1ccae0f5dd643d ESN=5179cd10d8e3562f MODBUS=632dc650ca7bc383"
       " Occupied=632dc650ca7bc383 IVC=632dc650ca7bc383 Name=20e14332317e0863 IOID=d681733dcd5f60b5"
       " SortAdj=57f08df83e075332"},
      {userdb::kIvcMux, "(Full Range)", false, 3,
       "rows=4096 ID=a734d460bbb555dc Access=083071d948893b83 ADDR=c69d481f9b2e7b6c BIT_W=632dc650ca7bc383"
       " BIT_R=632dc650ca7bc383 WORD_W=632dc650ca7bc383 WORD_R=632dc650ca7bc383 V1_Type=632dc650ca7bc383"
       " UNIT=cf6160912a9569a9 CARD=ac0ea1d76d201cb0 IO=a760db088f27649b IOType=766a28fbb00ea93c"
       " Playback=632dc650ca7bc383 Param=8b7a155bbd9918b6 ESN=4009a4c3ef091927 MODBUS=632dc650ca7bc383"
       " Occupied=632dc650ca7bc383 IVC=632dc650ca7bc383 Name=20e14332317e0863 IOID=5a86a2304544434f"
       " SortAdj=90ebfe53f4a578d5"},
      {userdb::kIvcMux, "BIT    Input", true, 0,
       "rows=2 ID=55bf4f98752f9396 Access=f30bd43ab757d3b3 ADDR=12bd69bbf858711d BIT_W=fab69a4a384aafeb"
       " BIT_R=fab69a4a384aafeb WORD_W=fab69a4a384aafeb WORD_R=fab69a4a384aafeb V1_Type=fab69a4a384aafeb"
       " UNIT=0e119927e0268127 CARD=a18d50d92e0a76b1 IO=fde57c727d0a8303 IOType=269c50dc819091ef"
       " Playback=fab69a4a384aafeb Param=0bf749dda805e035 ESN=021b5772fe822d63 MODBUS=fab69a4a384aafeb"
       " Occupied=fab69a4a384aafeb IVC=fab69a4a384aafeb Name=25ccb5ee57640f58 IOID=1061463c7a681083"
       " SortAdj=b76cdf935480a71b"},
      {userdb::kIvcPro, "(Full Range)", false, 0,
       "rows=257 ID=752c603eec18f68c Access=1ba6e73db67a59db ADDR=0290b58676d86c91 BIT_W=33c4be6e88eaf407"
       " BIT_R=33c4be6e88eaf407 WORD_W=33c4be6e88eaf407 WORD_R=33c4be6e88eaf407 V1_Type=33c4be6e88eaf407"
       " UNIT=18c2c86c3392351b CARD=87c695096aa6f9a9 IO=6cc737ec820288d5 IOType=0b29189b82f2ebd5"
       " Playback=33c4be6e88eaf407 Param=3a421fd9bbbd5e9a ESN=153fe7bb4125f5b7 MODBUS=33c4be6e88eaf407"
       " Occupied=33c4be6e88eaf407 IVC=33c4be6e88eaf407 Name=dd2ae01fe8bfe61d IOID=775c1d4e879ee0b5"
       " SortAdj=67b5162809ea2391"},
      {userdb::kIvc64, "BIT    Output", false, 0,
       "rows=64 ID=eb8a8df9b2e67c7d Access=cfa87dbe434a6cc3 ADDR=eb8a8df9b2e67c7d BIT_W=8ace132f16737e83"
       " BIT_R=8ace132f16737e83 WORD_W=8ace132f16737e83 WORD_R=8ace132f16737e83 V1_Type=8ace132f16737e83"
       " UNIT=6dbbc9a53c4e65ad CARD=9f14b52c39988b34 IO=a03c8e992e9d48ad IOType=0f952c18f80e9566"
       " Playback=8ace132f16737e83 Param=3bfeaddd996767c3 ESN=c1592aa45791abc2 MODBUS=8ace132f16737e83"
       " Occupied=8ace132f16737e83 IVC=8ace132f16737e83 Name=46796bfd26fdbe0f IOID=a749fdd401f35511"
       " SortAdj=77b3fe2b330e7030"},
      {userdb::kParallel, "(Full Range)", false, 0,
       "rows=96 ID=4ff36a2dc5009352 Access=81b6136bd8af4873 ADDR=4cd36bfcb8f22c33 BIT_W=faad15ef384afc03"
       " BIT_R=faad15ef384afc03 WORD_W=faad15ef384afc03 WORD_R=faad15ef384afc03 V1_Type=faad15ef384afc03"
       " UNIT=3205301dbd4572c9 CARD=72f24b2ca0093181 IO=f4a3c15a7ab970fd IOType=876b31add2b5d6b5"
       " Playback=faad15ef384afc03 Param=6cd0855e9bdb83de ESN=e32e895b4d3abd1b MODBUS=faad15ef384afc03"
       " Occupied=faad15ef384afc03 IVC=faad15ef384afc03 Name=faad15ef384afc03 IOID=a365664947982055"
       " SortAdj=e90bdc6f03af0e8e"},
      {userdb::kElgal, "(Full Range)", false, 0,
       "rows=578 ID=3d2c619831a48614 Access=e14fc2d4de69fcd8 ELGALCard=8b97091dfca34b95"
       " ELGALSlot=76b11885f029a4b7 ELGALUnit=0371501d90b112b6 ADDR=331b05ff15867332 UNIT=0c6cb46153a49eef"
       " CARD=7fe351c473b72579 IO=2fbd6ccabfafcdad IOType=40345c7f1c5be951 Playback=cf8726e829afb2eb"
       " Param=e51fd7970045387e ESN=110268a02c09523f ELGALIOType=40345c7f1c5be951 OSRADDR=8ca52e1629ccebf6"
       " IOID=59781d9249b2a829 SortAdj=7b2b1b664b9caf2f"},
      {userdb::kElgal, "BIT    Input", true, 0,
       "rows=1 ID=3fc2355020a2830e Access=2fb8e35017ea94db ELGALCard=8efc731b9c05be43"
       " ELGALSlot=3fbb3550209c6460 ELGALUnit=3fb475502096b272 ADDR=f8fba82773b11c4b UNIT=248de669527252d4"
       " CARD=49362a5099decff4 IO=337c113e7f9b4e27 IOType=9e2ae718fc5891f0 Playback=9b168000c5dc2807"
       " Param=ee8e9c1ed52fbada ESN=b492d1404dd535b4 ELGALIOType=9e2ae718fc5891f0 OSRADDR=f12ce1a218f71a9a"
       " IOID=cda59b275b239d34 SortAdj=3fbeb550209f73b7"},
  };
  // SCOPED_TRACE labels each failure with its system, range, used-only flag and channel, because
  // the digest mismatch alone does not say which case it came from.
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.systemId) + " " + c.range + (c.usedOnly ? " used only" : " with free rows") +
                 " channel " + std::to_string(c.channel));
    EXPECT_EQ(Build(c), c.digest);
  }
}

}  // namespace
