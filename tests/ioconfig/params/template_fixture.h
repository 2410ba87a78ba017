#pragma once
// The standard user database with what the template tests need: a 782 card
// with its two AI I/Os on the MODBUS system's remote unit, and catalogue
// templates copied into the system by the import itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioconfig/params/templates/template_import.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

namespace templatetest {

constexpr int kSystem = testsupport::userdb::kModbusDefault;
// Catalogue templates: 4-20mA on the 782 card, 0-5mA on the 782 card, the
// 6-sensor soil moisture probe.
constexpr const char* kAi782 = "4-20mA sensor, 0-1000, 12V (782 card)";
constexpr const char* kAi782Milli5 = "0-5mA sensor, 0-1000, 12V (782 card)";
constexpr const char* kAi776 = "4-20mA sensor, 0-1000, 12V (main)";
constexpr const char* kProbe6 = "CLP5 Soil Moisture probe - 6 sensors";

class TemplateFixture {
public:
  TemplateFixture();
  testsupport::UserDbFixture& Db() { return db_; }
  sqlite3* User() { return db_.User(); }
  int RemoteUnit() const { return remote_; }
  int AiCard() const { return aiCard_; }
  int Ai1() const { return ai1_; }
  int Ai2() const { return ai2_; }
  int Di1();
  // Copies a catalogue template under `name` (its own name when empty); its new TemplateID.
  int Import(const std::string& catalogueName, const std::string& name = "");
  void Link(int ioId, int templateId);
  long long Int(const std::string& sql) { return testsupport::QueryInt(User(), sql); }
  std::string Text(const std::string& sql) { return testsupport::QueryText(User(), sql); }
  std::vector<std::string> Rows(const std::string& sql) { return testsupport::QueryRows(User(), sql); }

private:
  testsupport::UserDbFixture db_;
  int remote_ = 0;
  int aiCard_ = 0;
  int ai1_ = 0;
  int ai2_ = 0;
};

// Answers name conflicts from a list, recording the names asked about.
class ScriptedConflicts final : public ioconfig::NameConflictResolver {
public:
  std::vector<ioconfig::NameConflictAnswer> answers;
  std::vector<std::string> asked;
  ioconfig::NameConflictAnswer Resolve(const CString& name) override;
};

inline TemplateFixture::TemplateFixture() {
  remote_ = static_cast<int>(Int("SELECT UnitID FROM TempBaseUnit WHERE IsHost = 0 AND SystemID = " +
                                 std::to_string(kSystem)));
  aiCard_ = db_.AddCard(remote_, 2, "782", "0");
  ai1_ = static_cast<int>(Int("SELECT IOID FROM TempIOs WHERE CardID = " + std::to_string(aiCard_) +
                              " AND IONumber = 1"));
  ai2_ = static_cast<int>(Int("SELECT IOID FROM TempIOs WHERE CardID = " + std::to_string(aiCard_) +
                              " AND IONumber = 2"));
}

inline int TemplateFixture::Di1() { return db_.IoId(kSystem, "DI"); }

inline int TemplateFixture::Import(const std::string& catalogueName, const std::string& name) {
  const int catalogueId = static_cast<int>(
      Int("SELECT TemplateID FROM SysDB.SysTemplates WHERE TemplateName = '" + catalogueName + "'"));
  EXPECT_GT(catalogueId, 0) << catalogueName;
  EXPECT_EQ(ioconfig::CopyCatalogueTemplate(User(), kSystem, catalogueId, name.empty() ? catalogueName : name), 0);
  return static_cast<int>(Int("SELECT MAX(TemplateID) FROM TempTemplates"));
}

inline void TemplateFixture::Link(int ioId, int templateId) {
  db_.Exec("UPDATE TempIOs SET TemplateID = " + std::to_string(templateId) + " WHERE IOID = " + std::to_string(ioId));
}

inline ioconfig::NameConflictAnswer ScriptedConflicts::Resolve(const CString& name) {
  asked.push_back(name.str());
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected name conflict for " << name.str();
    return {true, "", true};
  }
  const ioconfig::NameConflictAnswer answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}

}  // namespace templatetest
