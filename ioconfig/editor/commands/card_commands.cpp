// New Card, Move Card, Change Card and Delete Card on the selected unit or
// card item.
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/commands/card_edits.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/commands/structure_commands.h"
#include "ioconfig/editor/commands/unit_rules.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

// Each query in this file passes its own offset from this base as its trace id. For example, the
// partner lookup in ChangeCard uses kTrace + 1.
constexpr unsigned kTrace = 41140;
constexpr unsigned kQuestion = platform::kMbYesNo | platform::kMbIconQuestion;

// The slot a choice names ("3 (Preferred)": 3); 0 for none.
int SlotOfChoice(const CString& choice) {
  // Only a leading digit from 2 to 5 counts, the same range SlotChoices offers. An empty choice,
  // or any other first character, gives 0, which callers take as no slot. For example, "5" gives 5
  // and "1" gives 0.
  return choice.IsEmpty() || choice[0] < '2' || choice[0] > '5' ? 0 : choice[0] - '0';
}

}  // namespace

void TreeStructureCommands::NewCard() {
  const ui::TreeItem item = Selected();
  const int unitId = dialog_.ItemUnitId(item);
  // A non-positive unit id ends the command before any query runs.
  if (unitId <= 0) return;
  const CString systemName = dialog_.ItemSystemName(item);
  const std::vector<UnitCard> cards = ReadUnitCards(User(), unitId);
  const CString platform = UnitPlatform(cards);
  // A platform whose maximum is 0 is refused outright. Any other platform is refused only once its
  // cards in slots 2 and up reach the maximum.
  const int maxCards = PlatformMaxCards(Catalogue(), platform);
  if (maxCards == 0) {
    Ask("This platform does not accept expansion cards!", "Exceed limit", platform::kMbOk);
    return;
  }
  if (CountExpansion(cards) >= maxCards) {
    Ask("No more cards can be added on this platform!", "Exceed limit", platform::kMbOk);
    return;
  }
  const std::vector<CardCandidate> candidates = NewCardCandidates(User(), Catalogue(), unitId);
  std::vector<CString> choices;
  for (const CardCandidate& candidate : candidates) choices.push_back(candidate.choice);
  int index = -1;
  // Both the returned text and the index are checked. Empty text, or an index outside the
  // candidate list, ends the command with nothing changed.
  if (Choose("Please select the card:", "Add new card", choices, &index).IsEmpty() || index < 0 ||
      index >= static_cast<int>(candidates.size())) {
    return;
  }
  const CardCandidate& chosen = candidates[static_cast<std::size_t>(index)];
  // A non-empty partnerType means the chosen candidate brings a partner card, and that partner
  // needs a second slot.
  const bool withPartner = !chosen.partnerType.IsEmpty();
  NewCardSpec spec;
  spec.unitId = unitId;
  spec.platformType = platform;
  spec.type = chosen.type;
  spec.version = chosen.version;
  // The offered slots leave out those the unit already uses. SlotOfChoice turns "3 (Preferred)"
  // into 3, and a 0 ends the command on the next line.
  spec.slot = SlotOfChoice(Choose(withPartner ? "Please select the slot number for " + chosen.type + ":"
                                              : CString("Please select the slot number:"),
                                  "Select slot", SlotChoices(Catalogue(), cards, chosen.type, platform)));
  if (spec.slot == 0) return;
  if (withPartner) {
    spec.partnerType = chosen.partnerType;
    spec.partnerVersion = chosen.partnerVersion;
    // `cards` still holds the rows from before the add, so spec.slot is passed as `taken`. This
    // keeps the first card's just-chosen slot out of the partner's list.
    spec.partnerSlot = SlotOfChoice(Choose("Please select the slot number for " + chosen.partnerType + ":",
                                           "Select slot",
                                           SlotChoices(Catalogue(), cards, chosen.type, platform, spec.slot)));
    if (spec.partnerSlot == 0) return;
  }
  const CardAddResult result = AddCardRows(User(), Catalogue(), spec);
  // Finish always runs with the success flag. The new card items are revealed only when rows were
  // added, and the partner's item only when there is one.
  Finish(systemName, result == CardAddResult::kAdded);
  if (result == CardAddResult::kAdded) {
    Reveal(systemName, unitId, spec.slot, false);
    if (withPartner) Reveal(systemName, unitId, spec.partnerSlot, false);
  }
  // For kOverMemory, AddCardRows has already rolled back, so the unit is as it was and only the
  // message remains.
  if (result == CardAddResult::kOverMemory) {
    Ask("Maximum memory usage has been exceeded for this Unit!", "Memory",
        platform::kMbOk | platform::kMbIconInformation);
  }
}

void TreeStructureCommands::MoveCard() {
  const ui::TreeItem item = Selected();
  const int unitId = dialog_.ItemUnitId(item);
  const int cardId = dialog_.ItemCardId(item);
  // The current slot is read before the choice, so picking the slot the card already has changes
  // nothing.
  const int current = CardNumberOfId(User(), cardId);
  int index = -1;
  Choose("Please select the slot number:", "Select slot", {"2", "3", "4", "5"}, &index);
  // Index 0 to 3 maps to slots 2 to 5; for example, index 2 gives slot 4. A choice with no index
  // (-1) gives slot 1, which the next line rejects.
  const int slot = index < 0 ? 1 : index + 2;
  if (unitId <= 0 || cardId <= 0 || slot == current || slot < 2) return;
  const CString systemName = dialog_.ItemSystemName(item);
  Finish(systemName, MoveCardRow(User(), unitId, cardId, slot) == 0);
}

void TreeStructureCommands::ChangeCard() {
  const ui::TreeItem item = Selected();
  const int unitId = dialog_.ItemUnitId(item);
  // The card type comes from the tree item's label, parsed by ParseCardLabel, not from the card
  // row.
  const CString type = ParseCardLabel(dialog_.Tree(kSystemTree).GetItemText(item)).type;
  std::vector<CString> partnered;
  {
    // The types whose PartnerCard is this type are the ones that depend on it.
    configdb::SqlRows rows(Catalogue(), "SELECT CardType FROM ExtCardsView WHERE PartnerCard = ?", kTrace + 1, {type});
    while (rows.Next()) partnered.push_back(rows.Text(0));
  }
  const std::vector<UnitCard> cards = ReadUnitCards(User(), unitId);
  // The first dependent type found among the unit's cards stops the command with a message.
  // Nothing else is done here.
  for (const CString& dependent : partnered) {
    for (const UnitCard& card : cards) {
      if (card.type != dependent) continue;
      Ask("Card type " + dependent + " is dependent on this card, this card can not be changed", "Change card",
          platform::kMbOk);
      return;
    }
  }
}

void TreeStructureCommands::DeleteCard() {
  const ui::TreeItem item = Selected();
  const int unitId = dialog_.ItemUnitId(item);
  const int cardId = dialog_.ItemCardId(item);
  const CString systemName = dialog_.ItemSystemName(item);
  const CString type = ParseCardLabel(dialog_.Tree(kSystemTree).GetItemText(item)).type;
  // A 0 from ConfirmDeleteCardTargets falls through to the plain question, where Yes maps to 1 and
  // No to 2. Only 1 goes on to delete.
  int answer = ConfirmDeleteCardTargets(dialog_, unitId, cardId);
  if (answer == 0) {
    answer = Ask("Delete this card and all IOs in the card?", "Delete card", kQuestion) == ui::IDYES ? 1 : 2;
  }
  if (answer != 1) return;
  // When a dependent type exists and the user declines, Finish is told of no change and no rows
  // are deleted.
  const CString dependent = DependentCardType(Catalogue(), type);
  if (!dependent.IsEmpty() &&
      Ask("Card type " + dependent + " depends on this card.\nAll " + dependent +
              " cards in this unit and their mappings will be deleted, continue?",
          "Delete card", kQuestion) != ui::IDYES) {
    Finish(systemName, false);
    return;
  }
  // The dependent type is passed along, so every card of that type on the unit is removed inside
  // the same transaction as this card.
  Finish(systemName, DeleteCardRows(User(), Catalogue(), unitId, cardId, dependent) == 0);
}

}  // namespace ioconfig
