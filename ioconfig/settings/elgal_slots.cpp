/*
 * Keeps, for each of a system's eight slots, the stored card id and type and the type chosen so
 * far. Load fills them from TempELGALCards. TypeOf and Choose touch only the chosen type, and
 * NeedsMappingQuestion asks ELGALMappedIO_View. Save compares chosen with stored and writes the
 * differences inside RunAsOneChange. Until Load runs, every slot looks empty (card id -1, no
 * type).
 */
#include "ioconfig/settings/elgal_slots.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/sql_batch.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 45200;

// Compares without regard to letter case, so "abc" and "ABC" count as the same type.
bool SameType(const std::string& a, const std::string& b) { return CString(a).EqualsNoCase(b.c_str()); }

}  // namespace

ElgalSlots::ElgalSlots(sqlite3* user, sqlite3* catalogue, int systemId)
    : user_(user), catalogue_(catalogue), systemId_(systemId) {}

void ElgalSlots::Load() {
  // Resets every slot to card id -1 with empty types, so a reload drops earlier choices.
  slots_ = {};
  // Rows outside 1..8 are not the dialog's; the first row of a slot counts.
  configdb::SqlRows rows(user_,
                         "SELECT Slot, CardID, CardType FROM TempELGALCards WHERE SystemID = " +
                             configdb::IntToStr(systemId_) + " AND Slot BETWEEN 1 AND 8 ORDER BY rowid",
                         kTrace + 1);
  while (rows.Next()) {
    // The SQL limits Slot to 1..8, so the index is always 0..7; slot 3 goes to index 2.
    Slot& slot = slots_[static_cast<std::size_t>(rows.Int(0) - 1)];
    // A later row for a slot that already has a card id is skipped.
    if (slot.cardId >= 0) continue;
    slot.cardId = rows.Int(1);
    slot.stored = rows.Text(2).str();
    slot.type = slot.stored;
  }
}

// at() throws std::out_of_range for a slot outside 1..8.
const std::string& ElgalSlots::TypeOf(int slot) const { return slots_.at(static_cast<std::size_t>(slot - 1)).type; }

std::vector<std::string> ElgalSlots::Choices() const {
  std::vector<std::string> choices = {kEmptySlotChoice};
  configdb::SqlRows rows(catalogue_, "SELECT CardType FROM ELGALCard ORDER BY CardID", kTrace + 2);
  while (rows.Next()) choices.push_back(rows.Text(0).str());
  return choices;
}

std::string ElgalSlots::ChosenType(const std::string& answer) {
  CString text(answer);
  text.Trim(" ");
  // Only an exact-case "Empty slot" after trimming means no card; any other text is kept as the
  // type.
  return text == kEmptySlotChoice ? std::string() : text.str();
}

bool ElgalSlots::IsMapped(int slot) const {
  return configdb::SqlQueryInt(user_,
                               "SELECT COUNT(*) FROM ELGALMappedIO_View WHERE SystemID = " +
                                   configdb::IntToStr(systemId_) + " AND Slot = " + configdb::IntToStr(slot),
                               kTrace + 3) != 0;
}

bool ElgalSlots::NeedsMappingQuestion(int slot, const std::string& type) const {
  const Slot& s = slots_.at(static_cast<std::size_t>(slot - 1));
  // No question when the slot has no stored card, or when the choice equals the current or stored
  // type, e.g. switching back to the stored type. Otherwise the answer depends on the slot having
  // mapped rows.
  if (s.cardId < 0 || SameType(type, s.type) || SameType(type, s.stored)) return false;
  return IsMapped(slot);
}

void ElgalSlots::Choose(int slot, const std::string& type) { slots_.at(static_cast<std::size_t>(slot - 1)).type = type; }

bool ElgalSlots::Save(bool* modified) const {
  bool changed = false;
  const std::string system = std::to_string(systemId_);
  const int result = RunAsOneChange(user_, kTrace + 10, [&] {
    for (int s = 1; s <= kElgalSlots; ++s) {
      const Slot& slot = slots_[static_cast<std::size_t>(s - 1)];
      const std::string number = std::to_string(s);
      // A stored card whose chosen type differs, including an emptied slot ("" against a stored
      // type), loses its TempELGALMap rows before the card row is written.
      if (slot.cardId >= 0 && !SameType(slot.type, slot.stored)) {
        if (configdb::SqlExec(user_, ("DELETE FROM TempELGALMap WHERE CardID = " + std::to_string(slot.cardId)).c_str(),
                              kTrace + 4) != 0) {
          // A failed statement ends the loop, so later slots are not written.
          return false;
        }
      }
      int rc = 0;
      // Four cases. A chosen type with no stored card is inserted. A chosen type on a stored card
      // is updated. An emptied stored card is deleted. An empty slot without a stored card is
      // skipped.
      if (!slot.type.empty() && slot.cardId < 0) {
        // Card ids are unique across all systems: the largest plus one, read again for each card.
        const int next = configdb::SqlQueryInt(user_, "SELECT IFNULL(MAX(CardID), 0) FROM TempELGALCards", kTrace + 5) + 1;
        rc = configdb::SqlExec(user_,
                               ("INSERT INTO TempELGALCards (SystemID, CardID, Slot, CardType) VALUES (" + system + ", " +
                                std::to_string(next) + ", " + number + ", ?)")
                                   .c_str(),
                               kTrace + 6, {slot.type});
      } else if (!slot.type.empty()) {
        rc = configdb::SqlExec(user_,
                               ("UPDATE TempELGALCards SET CardType = ? WHERE SystemID = " + system +
                                " AND CardID = " + std::to_string(slot.cardId))
                                   .c_str(),
                               kTrace + 7, {slot.type});
      } else if (slot.cardId >= 0) {
        rc = configdb::SqlExec(
            user_, ("DELETE FROM TempELGALCards WHERE SystemID = " + system + " AND Slot = " + number).c_str(),
            kTrace + 8);
      } else {
        continue;
      }
      if (rc != 0) return false;
      // changes() counts the rows of the statement just run; any row counts as a change.
      if (configdb::SqlQueryInt(user_, "SELECT changes()", kTrace + 9) > 0) changed = true;
    }
    return true;
  });
  // A nonzero result reports nothing changed, even if earlier statements had touched rows.
  if (modified) *modified = result == 0 && changed;
  return result == 0;
}

}  // namespace ioconfig
