#pragma once
// The eight Elgal card slots of a system (TempELGALCards rows with Slot 1
// to 8) and the changes chosen for them, kept until OK writes them as one
// change. A card whose type changes (or whose slot is emptied) loses its
// mapping rows in that same change; a rejected or cancelled change keeps
// type and mapping as they were.
#include <array>
#include <string>
#include <vector>

struct sqlite3;

namespace ioconfig {

constexpr int kElgalSlots = 8;
// The first choice of the prompt: no card in the slot.
constexpr const char* kEmptySlotChoice = "Empty slot";

class ElgalSlots {
public:
  ElgalSlots(sqlite3* user, sqlite3* catalogue, int systemId);

  void Load();
  // The slot's card type as chosen so far ("" empty); slot 1..8.
  const std::string& TypeOf(int slot) const;
  // "Empty slot", then every catalogue card type in CardID order.
  std::vector<std::string> Choices() const;

  // The type a prompt answer stands for ("" for "Empty slot").
  static std::string ChosenType(const std::string& answer);
  // True when choosing the type would lose the card's mapping and the user
  // is to be asked first: the slot holds a mapped card and the choice
  // differs (in any letter case) from its stored type and from the current.
  bool NeedsMappingQuestion(int slot, const std::string& type) const;
  void Choose(int slot, const std::string& type);

  // Writes every slot (inserts, updates, deletes, dropped mappings) as one
  // change. False when a statement failed (nothing kept); `modified` says
  // whether a row was written.
  bool Save(bool* modified) const;

private:
  struct Slot {
    int cardId = -1;  // -1: no stored card
    std::string stored;
    std::string type;
  };
  bool IsMapped(int slot) const;

  sqlite3* user_;
  sqlite3* catalogue_;
  int systemId_;
  std::array<Slot, kElgalSlots> slots_{};
};

}  // namespace ioconfig
