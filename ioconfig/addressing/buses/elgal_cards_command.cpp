// The tree command "Config Elgal Cards" (elgal_cards_command.h).
#include "ioconfig/addressing/buses/elgal_cards_command.h"

#include "configdb/lookups/record_lookups.h"
#include "ioconfig/addressing/buses/elgal_points.h"

namespace ioconfig {

bool OnConfigElgalCards(const Connections& db, ElgalCardsDialog& dialog, int systemId) {
  // If the dialog reports no change, nothing is rebuilt and false is returned.
  if (!dialog.Run(db.catalogue, db.user, systemId)) return false;
  // The point list is rebuilt from the edited cards before the system is stamped.
  BuildElgalAddrList(db);
  configdb::TouchSystemModified(db.user, systemId);
  return true;
}

}  // namespace ioconfig
