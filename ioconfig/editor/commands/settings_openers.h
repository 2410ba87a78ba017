#pragma once
// The window's openers of the system settings dialogs (ioconfig/settings):
// "Configure host" and the double clicks on a host item or a system's
// "System Settings", the MODBUS aliases dialog behind "View" of the
// new-system dialog, and the Elgal slots behind "Config Elgal Cards".
#include <memory>

#include "ioconfig/editor/commands/command_seams.h"

struct sqlite3;

namespace ioconfig {

class IoConfigDlg;

// The host configuration of the selected tree item's system, on the
// system's own bus; when it changed, the optional tabs are rebuilt, the
// system stamped and Save offered.
void OnConfigureHost(IoConfigDlg& dialog);

// The MODBUS aliases dialog.
std::unique_ptr<AliasModeDialog> MakeAliasModeDialog();

// The Elgal slots of a system; true when OK changed a card.
bool EditElgalCardsOfSystem(int systemId, sqlite3* user, sqlite3* catalogue);

}  // namespace ioconfig
