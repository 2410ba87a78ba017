#pragma once
// A private user database (the standard one, on the built catalogue) to which
// each route test adds radio systems of its own shape, and a dialog link that
// answers as the test sets it and records the message boxes shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "route/route_dialog_link.h"
#include "route/route_planner.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_fixture_builder.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace routetest {

struct ShownBox {
  std::string text;
  std::string caption;
  unsigned flags;
};

class ScriptedLink final : public route::RouteDialogLink {
public:
  std::string SystemComboText() override { return comboText; }
  int OptimisationPosition() override { return optimisationPosition; }
  int RouteViewIndex() override { return viewIndex; }
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    boxes.push_back({text, caption, flags});
    return 1;
  }

  std::string comboText;
  int optimisationPosition = 1;
  int viewIndex = 0;
  std::vector<ShownBox> boxes;
};

class RouteTest : public ::testing::Test {
public:
  sqlite3* User() { return db_.User(); }
  route::RoutePlanner Planner() { return route::RoutePlanner(db_.User(), db_.Catalogue(), &link_); }

  // A radio system with its host and base and no other unit; its SystemID.
  int NewSystem(const std::string& name) {
    testsupport::userdb::SystemShape shape;
    shape.name = name;
    shape.units = 0;
    std::string error;
    const int id = testsupport::userdb::AddSystem(db_.User(), db_.Catalogue(), shape, &error);
    EXPECT_NE(id, 0) << error;
    return id;
  }
  int Base(int systemId) { return testsupport::userdb::BaseUnitOf(db_.User(), systemId); }
  // A routed unit; a light one (no I/Os) when many are needed.
  int Unit(int systemId, int parentId, const std::string& esn = std::string()) {
    std::string error;
    const int id = testsupport::userdb::AddRoutedUnit(db_.User(), systemId, parentId, esn, true, &error);
    EXPECT_NE(id, 0) << error;
    return id;
  }
  std::vector<int> Light(int systemId, int parentId, int count) {
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) {
      std::string error;
      ids.push_back(testsupport::userdb::AddPartlyDefinedUnit(db_.User(), systemId, parentId, std::string(), &error));
      EXPECT_NE(ids.back(), 0) << error;
    }
    return ids;
  }
  void StoreCycle(int systemId, std::optional<int> cycle, std::optional<int> optimisation = 0) {
    ASSERT_TRUE(testsupport::userdb::SetRouteCycle(db_.User(), systemId, cycle, optimisation));
  }
  // A chain base -> u1 -> ... -> u<length>: `length` - 1 store-and-forward
  // units in depth, 15 of them more than 32 s can hold.
  std::vector<int> Chain(int systemId, int length) {
    std::vector<int> ids;
    int parent = Base(systemId);
    for (int i = 0; i < length; ++i) {
      ids.push_back(Light(systemId, parent, 1)[0]);
      parent = ids.back();
    }
    return ids;
  }
  std::vector<std::string> Groups(int systemId) {
    return testsupport::QueryRows(db_.User(),
                                  "SELECT ParentID, RouteGroupNum, COUNT(*) FROM TempBaseUnit WHERE SystemID = " +
                                      std::to_string(systemId) +
                                      " AND IsBase = 0 AND IsHost = 0 GROUP BY ParentID, RouteGroupNum "
                                      "ORDER BY RouteGroupNum");
  }

  testsupport::UserDbFixture db_;
  ScriptedLink link_;
};

}  // namespace routetest
