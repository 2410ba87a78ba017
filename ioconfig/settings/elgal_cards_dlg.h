#pragma once
// "Config Elgal Cards" (template 148): the card type of each of an ELGAL
// system's eight slots. A double click on a slot offers the catalogue's
// cards; OK writes the slots (ElgalSlots) and Cancel leaves them, and their
// mapping, as they were. The caller sets the members and reads `modified`.
#include <memory>

#include "ioconfig/settings/elgal_slots.h"
#include "ui/dialog.h"

struct sqlite3;

namespace ioconfig {

enum ElgalCardsIds : int {
  kElgalCardsDlgId = 148,
  kElgalSlotList = 1146,
  kElgalOk = 1069,
};

class ElgalCardsDlg : public ui::Dialog {
public:
  explicit ElgalCardsDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  sqlite3* user = nullptr;
  sqlite3* catalogue = nullptr;
  int systemId = 0;
  // After it closed: OK wrote a slot.
  bool modified = false;

protected:
  bool OnInitDialog() override;

private:
  void OnSlotDoubleClick(int row);
  void OnSaveSlots();

  std::unique_ptr<ElgalSlots> slots_;
};

// Runs the dialog; true when OK changed a slot.
bool EditElgalCardSlots(sqlite3* user, sqlite3* catalogue, int systemId, ui::Dialog* parent = nullptr);

}  // namespace ioconfig
