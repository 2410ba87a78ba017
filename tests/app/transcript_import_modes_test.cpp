// A host transcript imported by the editor on behalf of each caller of the
// automatic sequences, from the caller on: the main dialog after a host
// export, a stand-alone radio added to the activated system through its
// made-up transcript (a simulated radio on a pseudo-terminal), and the
// route table dialog extracting a layout from an export file. Real user
// databases in a program folder, the real editor, real widgets offscreen.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/corvane_dlg.h"
#include "app/host_maintenance_launch.h"
#include "configdb/connections/db_connections.h"
#include "devicelink/link/connection.h"
#include "dialogs/action_choice_dlg.h"
#include "dialogs/import_result_dlg.h"
#include "hostcfg/logic/host/host_transcript.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "platform/files.h"
#include "route/dialog/route_table_dlg.h"
#include "sysdef/state/model_slots.h"
#include "tests/app/main_program_fixture.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_unit.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_fixture_builder.h"
#include "ui/user_input.h"

namespace {

using namespace app;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;

constexpr const char* kFieldEsn = "7760000000004242";

// A v3 radio host's export: a base and two remotes, the second routed
// through the first, one of them without cards.
constexpr const char* kFarmTranscript =
    "Tavix host transcript ExportV3\n"
    "show cfg\n769 Tavix Radio Host v3.17\nctrl mbs\nok\n"
    "show route\n"
    "Net   1     001 ESN=7640000000000101\n"
    "Net   2     002 ESN=7530000000000102\n"
    "Net   3     003 ESN=7530000000000103\n"
    "Route unit   002 via base hops 1\n"
    "Route unit   003 via 002 hops 2\n"
    "00: 01 02 03 FF FF FF FF FF < 00 00\n"
    "ok\n"
    "Route table has cycle = 8\n"
    "show units\n"
    "Net   1 Unit 001= Radio Base Gtwy (7640000000000101:01) FW=1.20\n"
    "Net   2 Unit 002= Radio Data Acqn (7530000000000102:1A) FW=2.75\n"
    "Net   3 Unit 003= Radio Data Acqn (7530000000000103:1A) FW=2.75 via 002\n"
    "ok\n"
    "show cards\n"
    "Net   1 Unit 001 (ESN=7640000000000101) Cards 764|764\n"
    "Net   2 Unit 002 (ESN=7530000000000102) Cards 753|753\n"
    "ok\n";

// The unit setup's card read as a fitted radio answers it; the transcript
// written by the program's own writer for the connected unit.
class FittedRadio final : public RadioUnitServices {
public:
  bool ReadCardEsns(std::array<std::string, 8>& esns) override {
    esns = {kFieldEsn, "7760000000004243", "7820000000004244", "", "", "", "", ""};
    return true;
  }
  int WriteRadioUnitTranscript(const std::string& text, const std::array<std::string, 8>& esns, bool queue,
                               std::string& path) override {
    written.push_back(text);
    return WriteConnectedRadioTranscript(text, esns, queue, path);
  }
  std::vector<std::string> written;
};

class TranscriptModes : public MainProgram {
protected:
  void SetUp() override {
    MainProgram::SetUp();
    platform::CreateFolder(home_);
    profile_->WriteInt("Radio", "Compliance", 0);
    std::string error;
    ASSERT_TRUE(testsupport::userdb::BuildUserDbFile(
        home_,
        [&](sqlite3* user, sqlite3* catalogue) {
          testsupport::userdb::SystemShape plant;
          plant.name = "Plant";
          plant.units = 1;
          return testsupport::userdb::AddSystem(user, catalogue, plant, &error) > 0;
        },
        &error))
        << error;
    transcripts_ = home_ + "/" + sysdef::kSystemsFolderName + "/" + hostcfg::kTranscriptFolderName;
  }
  void TearDown() override {
    dlg_.reset();
    devicelink::CommsClosePort();
    MainProgram::TearDown();
  }
  CorvaneDlg& Open(const char* device) {
    profile_->WriteString("Comms", "System", "TavixV3");
    profile_->WriteString("Comms", "Device", device);
    profile_->WriteInt("Comms", "Port", kUnitPort);
    dlg_ = std::make_unique<CorvaneDlg>();
    EXPECT_TRUE(dlg_->Create());
    dlg_->ShowWindow(true);
    return *dlg_;
  }
  // The farm's transcript where the host export leaves its files.
  std::string ExportedTranscript(const std::string& name) {
    platform::CreateFolder(home_ + "/" + sysdef::kSystemsFolderName);
    platform::CreateFolder(transcripts_);
    const std::string path = transcripts_ + "/" + name;
    EXPECT_TRUE(platform::WriteFileAtomic(path, kFarmTranscript));
    return path;
  }
  // A read of the saved user database, closed again at once.
  std::vector<std::string> Saved(const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2((home_ + "/" + configdb::kUserDatabaseFileName).c_str(), &db, SQLITE_OPEN_READONLY,
                              nullptr),
              SQLITE_OK);
    std::vector<std::string> rows = QueryRows(db, sql);
    sqlite3_close(db);
    return rows;
  }
  std::vector<std::string> FilesIn(const std::string& folder, const std::string& pattern) {
    std::vector<platform::FolderEntry> entries;
    platform::ListFolder(folder, pattern, entries);
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
  }
  // The editor's window as the launcher opens it: the poll timer's first
  // tick, when its address lists are ready, runs the sequence's import;
  // `beforeTick` sets up what the import shows, `afterTick` looks at the window.
  void ExpectEditor(const std::function<void()>& beforeTick,
                    const std::function<void(ioconfig::IoConfigDlg&)>& afterTick) {
    ui_.ExpectDialog("Loading Systems", [](ui::Dialog&) {});
    ui_.ExpectDialog("TavixIOConfig", [beforeTick, afterTick](ui::Dialog& window) {
      auto& d = static_cast<ioconfig::IoConfigDlg&>(window);
      // A tick does nothing until the builder's thread has made the address
      // lists, which on a busy machine takes longer than opening the window:
      // the tick that imports is the first after they are ready. Events stay
      // unhandled meanwhile, so the window's own timer cannot run it first.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (d.Builder().State() < configdb::kAddressListFinished && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (d.Builder().State() < configdb::kAddressListFinished) {
        ADD_FAILURE() << "the address lists were never ready";
        d.EndDialog(ui::IDCANCEL);
        return;
      }
      beforeTick();
      d.FireTimer(d.PollTimer());
      afterTick(d);
      for (int i = 0; i < 4 && d.HasWindow() && d.IsWindowVisible(); ++i) {
        if (!ui::user::Click(d, ioconfig::kExitButton)) break;
      }
      if (d.HasWindow() && d.IsWindowVisible()) d.EndDialog(ui::IDCANCEL);
    });
  }

  std::string transcripts_;
  std::unique_ptr<CorvaneDlg> dlg_;
};

TEST_F(TranscriptModes, AfterAHostExportTheTranscriptIsImportedUnaskedAndReported) {
  const std::string path = ExportedTranscript("Farm.231101_093000.expv3");
  CorvaneDlg& dlg = Open("Host unit");
  // The export left its file in the sequence's record and told the main dialog.
  sysdef::Automation().text = path;
  std::string result;
  ExpectEditor(
      [&] {
        // No confirmation: the job, then the result.
        ui_.ExpectDialog("Importing System", [](ui::Dialog&) {});
        ui_.ExpectDialog("Import v3 System", [&](ui::Dialog& r) {
          result = r.GetItemText(dialogs::kImportResultMessage);
          ASSERT_TRUE(ui::user::Click(r, ui::IDOK));
        });
      },
      [&](ioconfig::IoConfigDlg& d) {
        EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);
        EXPECT_EQ(d.Report(ioconfig::kSystemsList).GetSelectedRows().size(), 1u);
        EXPECT_EQ(d.Report(ioconfig::kSystemsList).GetItemText(d.Report(ioconfig::kSystemsList).GetSelectedRows()[0], 1),
                  "Farm");
      });
  dlg.SendMessage(kWmReopenEditor);
  EXPECT_EQ(result, "Corvane has successfully imported v3 system:\nFarm");
  EXPECT_EQ(Saved("SELECT u.ESN FROM BaseUnit u JOIN Systems s ON s.SystemID = u.SystemID WHERE s.SystemName = "
                  "'Farm' AND u.IsHost = 0 ORDER BY u.ESN"),
            (std::vector<std::string>{"7530000000000102", "7640000000000101"}));
  // The report lies beside the transcript and names the unit it dropped.
  const std::vector<std::string> reports = FilesIn(transcripts_, "Farm.231101_093000.expv3_ImportReport_*.txt");
  ASSERT_EQ(reports.size(), 1u);
  std::string report;
  ASSERT_TRUE(platform::ReadWholeFile(transcripts_ + "/" + reports[0], report));
  EXPECT_NE(report.find("Units not imported into system:\r\n7530000000000103"), std::string::npos) << report;
  EXPECT_TRUE(sysdef::Automation().text.empty());
}

TEST_F(TranscriptModes, AStandAloneRadioIsAddedToTheActivatedSystemThroughItsMadeUpTranscript) {
  testsupport::SimUnit unit(testsupport::SimDialect::Radio().With(
      testsupport::RadioIdentRules("Version: v3.34.1 b2100 DCP (1 Mar 2021)", kFieldEsn)));
  ScopedPorts ports(unit.Path());
  CorvaneDlg& dlg = Open("Radio unit");
  FittedRadio radio;
  dlg.SetRadioUnitServices(&radio);
  // The activated system is in the database and loaded, without this radio.
  sysdef::Activated().name = "Plant";
  sysdef::SystemCompiler* activated = sysdef::EnsureModelInSlot(sysdef::kSlotActivated);
  activated->loadState = sysdef::kLoaded;
  activated->units.emplace_back();
  activated->units.back().esnText = "7530000000009999";
  sysdef::EsnTextToBcd("7530000000009999", activated->units.back().esn);
  ASSERT_TRUE(dlg.CheckActivatedInDatabase(false));
  const std::vector<std::string> systemsBefore = Saved("SELECT SystemName FROM Systems ORDER BY SystemName");

  ui_.ExpectDialog("Unknown Unit connected  -  Options", [](ui::Dialog& d) {
    auto& choice = static_cast<dialogs::ActionChoiceDlg&>(d);
    for (int i = 0; i < choice.choiceCount; ++i) {
      if (choice.choiceValues[static_cast<std::size_t>(i)] == 1) {
        ASSERT_TRUE(ui::user::Click(d, dialogs::kChoiceButtonIds[static_cast<std::size_t>(i)]));
      }
    }
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  std::string madeUp;
  int esnAsks = 0;
  ExpectEditor(
      [&] {
        esnAsks = unit.CountCommand("esn 0");
        // The made-up transcript is written before the editor opens; the
        // import asks nothing and shows no result.
        madeUp = sysdef::Automation().text;
        EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoAddRadioUnit);
        ui_.ExpectDialog("Importing System", [](ui::Dialog&) {});
      },
      [&](ioconfig::IoConfigDlg& d) {
        EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);
        // The list keeps the system that received the unit.
        const std::vector<int> selected = d.Report(ioconfig::kSystemsList).GetSelectedRows();
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(d.Report(ioconfig::kSystemsList).GetItemText(selected[0], 1), "Plant");
      });
  // Back in the main program the changed activated system is loaded again;
  // the activated record here names no version that was ever exported.
  ui_.ExpectBox("Can't find files to load the specified version of tavix system", ui::IDOK);
  ASSERT_TRUE(ui::user::Click(dlg, kConnectId));
  EXPECT_EQ(radio.written, std::vector<std::string>{"{FakeTempExpv3Import}"});
  EXPECT_EQ(madeUp, transcripts_ + "/{FakeTempExpv3Import}.expv3");
  EXPECT_EQ(esnAsks, 2) << "once to identify the radio, once for its type";

  // The radio is a unit of the activated system, its cards as fitted; no
  // other system was made and no report written.
  EXPECT_EQ(Saved("SELECT u.ESN || '|' || u.FirmwareName || '|' || u.FirmwareVersion || '|' || (SELECT "
                  "group_concat(CardNumber || ':' || CardType, ',') FROM (SELECT * FROM Cards c WHERE c.UnitID = "
                  "u.UnitID ORDER BY CardNumber)) FROM BaseUnit u JOIN Systems s ON s.SystemID = u.SystemID WHERE "
                  "s.SystemName = 'Plant' AND u.ESN = '" + std::string(kFieldEsn) + "'"),
            (std::vector<std::string>{std::string(kFieldEsn) + "|TavixDCP|3.34|0:776,1:776,2:782"}));
  EXPECT_EQ(Saved("SELECT SystemName FROM Systems ORDER BY SystemName"), systemsBefore);
  EXPECT_TRUE(FilesIn(transcripts_, "*_ImportReport_*").empty());
  // The save exported what it changed: the system that received the radio.
  EXPECT_FALSE(FilesIn(home_ + "/" + sysdef::kSystemsFolderName + "/Plant", "*").empty());
}

TEST_F(TranscriptModes, TheRouteTableExtractsALayoutFromAnExportFileThroughATemporarySystem) {
  const std::string path = ExportedTranscript("Farm.231101_093000.expv3");
  const std::string layout = transcripts_ + "/Farm.231101_093000_route.txt";
  // A base radio's route table, the unit not connected: no base to check.
  CorvaneDlg& dlg = Open("Radio unit");
  const std::vector<std::string> systemsBefore = Saved("SELECT SystemName FROM Systems ORDER BY SystemName");

  // Load in the route table, the export file chosen, the slow process accepted.
  ui_.ExpectDialog("Route Table", [](ui::Dialog& d) { ASSERT_TRUE(ui::user::Click(d, routedlg::kRouteLoad)); });
  ui_.ExpectFile("Open", path);
  ui_.ExpectBox("is a slow process", ui::IDYES);
  ExpectEditor(
      [&] {
        EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoImportTranscript);
        EXPECT_EQ(sysdef::Automation().step, 10);
        // The import and the save of the temporary system; nothing asked, no result.
        ui_.ExpectDialog("Importing System", [](ui::Dialog&) {});
        ui_.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
      },
      [&](ioconfig::IoConfigDlg& d) { EXPECT_FALSE(d.HasWindow() && d.IsWindowVisible()); });
  routedlg::RouteTableOpening opening;
  opening.tavixV3System = true;
  routedlg::RouteTableDlg routeTable(&dlg, opening);
  routeTable.DoModal();
  // The route table hands the export file to the main dialog by a posted
  // message and closes; the extraction runs when the main dialog handles it,
  // which on a busy machine comes later than any fixed pause.
  EXPECT_TRUE(ui::PumpUntil([&] { return sysdef::Automation().text == layout; }, 120000))
      << "the main dialog never extracted the layout";
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoLoadRouteTable);
  EXPECT_EQ(sysdef::Automation().text, layout);

  // The layout lies beside the export file; the temporary system is gone and
  // no report was written.
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(layout, text));
  // Remote 103 has no cards: a route extraction keeps it, under 102.
  EXPECT_NE(text.find("{\r\n  75300102\r\n  {\r\n    75300103\r\n  }\r\n}"), std::string::npos) << text;
  EXPECT_EQ(Saved("SELECT SystemName FROM Systems ORDER BY SystemName"), systemsBefore);
  EXPECT_TRUE(FilesIn(transcripts_, "*_ImportReport_*").empty());

  // The main dialog's timer opens the route table again on the layout.
  std::string fileName, status;
  ui_.ExpectDialog("Route Table", [&](ui::Dialog& d) {
    fileName = d.GetItemText(routedlg::kRouteFileName);
    status = d.GetItemText(routedlg::kRouteStatus);
    d.EndDialog(ui::IDCANCEL);
  });
  dlg.FireTimer(kMainTimerId);
  EXPECT_EQ(fileName, layout);
  EXPECT_EQ(status.find("Invalid"), std::string::npos) << status;
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);
}

}  // namespace
