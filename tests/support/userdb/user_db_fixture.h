#pragma once
// A private copy of the standard user database (standard_user_db.h) and the
// catalogue file in a folder of its own, with connections opened on first
// use and helpers that add mappings, links and playback rows to its working
// copy. Every helper fails the running test when its statement fails.
#include <sqlite3.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/userdb/standard_user_db.h"

namespace testsupport {

class UserDbFixture {
public:
  UserDbFixture();
  // The standard database with every bus address list already built.
  struct WithAddressLists {};
  explicit UserDbFixture(WithAddressLists);
  ~UserDbFixture();
  UserDbFixture(const UserDbFixture&) = delete;
  UserDbFixture& operator=(const UserDbFixture&) = delete;

  const std::string& Folder() const { return folder_.Path(); }
  std::string UserPath() const;       // TavixIOUser.TVX
  std::string CataloguePath() const;  // TavixIOSys.TVXSYS

  // The user database with the catalogue attached as SysDB; the catalogue
  // alone (read only); an in-memory scratch database with the user database
  // attached as UserDB and the catalogue as SysDB. Each waits up to 5 s for
  // another connection's lock.
  sqlite3* User();
  sqlite3* Catalogue();
  sqlite3* Scratch();
  void CloseConnections();

  // Fills the scratch database's range tables and Elgal point list, as the
  // editor does once the builder has finished (needs WithAddressLists).
  void FillScratchLists();

  // Runs statements on the user connection.
  void Exec(const std::string& sql);

  // The IOParamID of the system's first parameter of that I/O type and name
  // (the remote unit's DI1 for "DI"); the IOID of its first I/O of a type.
  int ParamId(int systemId, const std::string& ioType, const std::string& paramName);
  int IoId(int systemId, const std::string& ioType);

  // A map row in the bus map table of the parameter's system (Temp<stem>Map);
  // access 0 takes the parameter's own. channel: IVC MUX only (0 = NULL).
  void AddMapping(int ioParamId, int address, char access = 0, int channel = 0);
  // A map row of an Elgal point of a card of the Elgal system.
  void AddElgalMapping(int ioParamId, int cardId, const std::string& ioType, int unit, int point);
  // A direct link from an input parameter to an output parameter.
  void AddLink(int fromIoParamId, int toIoParamId);
  // A playback row (output 1..48) for an input I/O; turns playback on for its system.
  void AddPlayback(int ioId, int address);
  // Another remote unit (753 platform with its I/Os); its UnitID.
  int AddRemoteUnit(int systemId, const std::string& description);
  // A card of the catalogue in the unit's card slot with the catalogue's I/Os
  // for its type and version, each with its default parameters; its CardID.
  int AddCard(int unitId, int cardNumber, const std::string& cardType, const std::string& version);
  // An I/O the card's catalogue entry lacks, with the default parameters of
  // its type and version; its IOID.
  int AddIo(int cardId, int ioNumber, const std::string& ioType, const std::string& version);
  // Makes a parameter point at another I/O's parameter, as a script
  // parameter's target does.
  void SetScriptTarget(int ioParamId, int targetIoId, const std::string& targetParam);
  // Gives the system's host the alias mode and copies its alias starts.
  void SetAliasMode(int systemId, int mode);
  // Copies the working copy into the saved tables, in one transaction.
  void SaveWorkingCopy();

private:
  explicit UserDbFixture(const userdb::StandardFiles& files);

  TempFolder folder_;
  sqlite3* user_ = nullptr;
  sqlite3* catalogue_ = nullptr;
  sqlite3* scratch_ = nullptr;
};

}  // namespace testsupport
