#pragma once
// The tree command "Config Elgal Cards": runs the Elgal cards dialog for a
// system and, when a card changed, rebuilds the point list and stamps the
// system modified. The dialog itself belongs to the system settings; it is
// reached through this interface.
#include "ioconfig/addressing/connections.h"

struct sqlite3;

namespace ioconfig {

class ElgalCardsDialog {
public:
  virtual ~ElgalCardsDialog() = default;
  // Lets the user edit the system's cards (TempELGALCards); true when a card
  // was changed, whichever button closed it.
  virtual bool Run(sqlite3* catalogue, sqlite3* user, int systemId) = 0;
};

// True when the dialog reported a change: the point list was rebuilt and the
// system stamped, and the caller enables Save.
bool OnConfigElgalCards(const Connections& db, ElgalCardsDialog& dialog, int systemId);

}  // namespace ioconfig
