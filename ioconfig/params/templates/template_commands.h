#pragma once
// The system tree's template commands: the manager in manage mode and the
// catalogue import, for one system of the editing user database. Each
// answers whether the templates changed (the editor then offers Save).
struct sqlite3;

namespace ui {
class Dialog;
}

namespace ioconfig {

bool ManageSystemTemplates(sqlite3* user, int systemId, ui::Dialog* parent);
bool ImportSystemTemplates(sqlite3* user, int systemId, ui::Dialog* parent);

}  // namespace ioconfig
