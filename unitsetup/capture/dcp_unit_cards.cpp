/*
 * Reads which card sits in each of a unit's six slots and turns the readings into the
 * data-collection face. ReadCardEsns fills a CardCheck by sending "esn N" for each pending slot
 * and parsing the reply. DescribeCardRows compares each reading's table index with the index that
 * the unit record's card kind maps to. DescribeDcpFace wraps those rows with the caption and the
 * update and examination flags. The lookups all use one table of model numbers and texts, and
 * FindConnectedUnit converts the connected ESN text to BCD to find the unit's record.
 */
#include "unitsetup/capture/dcp_unit_cards.h"

#include <cctype>
#include <cstdio>

#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/model/esn_text.h"
#include "sysdef/model/system_compiler.h"

namespace capture {

namespace {

using devicelink::LinkResult;

struct CardType {
  int model;
  const char* text;
};

// A reading stores a position in this table. DcpCardTypeIndex scans from the end, so if a model
// number appeared twice, the later entry would win.
constexpr CardType kCardTypes[] = {
    {742, "742   Tavix Radio Platform"},
    {758, "758   Dual Dig Input, Dual Dig Output"},
    {770, "770   Quad Sensor Power Supply"},
    {771, "771   Serial Communications"},
    {776, "776   Data Collection Platform"},
    {778, "778   EC Sensor"},
    {779, "779   pH Sensor"},
    {782, "782   Dual Analog Input"},
    {785, "785   Quad Temperature / Digital Input"},
    {791, "791   Mini-Rimelet Interface"},
    {792, "792   RTC and Flash Memory"},
    {794, "794   RM Young Wind Sensor"},
    {815, "815   DCP Energy Storage Cap"},
    {826, "826   Dual Relay Output"},
    {753, "753   Tavix Radio Remote"},
    {848, "848   Tavix Radio Remote 2x2"},
};
constexpr int kCardTypeCount = static_cast<int>(sizeof kCardTypes / sizeof kCardTypes[0]);

// Each round asks only the slots still pending. An empty slot, or one with an unknown card, stays
// pending, so it is asked again in every round up to four.
constexpr int kCardRounds = 4;
// Failures over the whole check, not per slot: a unit that never answers
// ends the check after this many.
constexpr int kCardFailureLimit = 21;
constexpr int kCardLineSize = 128;
constexpr uint32_t kCardLineMs = 3500;

// The model number in the first three characters; -1 when they are not
// three digits.
int ModelOf(const std::string& esn) {
  // For example, "776..." gives 776, while "77A..." or a two-character text gives -1, which
  // matches no table entry.
  if (esn.size() < 3) return -1;
  int model = 0;
  for (int i = 0; i < 3; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(esn[static_cast<std::size_t>(i)]))) return -1;
    model = model * 10 + (esn[static_cast<std::size_t>(i)] - '0');
  }
  return model;
}

// The unit says "Card 3 not present"; the monitors see the same answer with
// two blanks after the digit, so both are taken.
bool NotPresentFor(const std::string& line, char digit) {
  // With digit '3', "Card 3 not present" has the '3' two characters before "not", and "Card 3  not
  // present" has a blank there with the '3' one further back. The `at < 2` test keeps the index
  // inside the line.
  const std::size_t at = line.find("not present");
  if (at == std::string::npos || at < 2) return false;
  if (line[at - 2] == digit) return true;
  return at >= 3 && line[at - 2] == ' ' && line[at - 3] == digit;
}

}  // namespace

int DcpCardTypeIndex(int model) {
  for (int i = kCardTypeCount - 1; i >= 0; --i)
    if (kCardTypes[i].model == model) return i;
  return -1;
}

const char* DcpCardTypeText(int index) {
  return index >= 0 && index < kCardTypeCount ? kCardTypes[index].text : "";
}

int DcpCardTypeModel(int index) { return index >= 0 && index < kCardTypeCount ? kCardTypes[index].model : -1; }

bool ReadCardEsns(devicelink::LinkSession& link, bool display, CardCheck& out) {
  out = CardCheck{};
  // A failed send aborts the check only when the link is also lost; otherwise the check goes on.
  if (link.WriteChar('\r') != LinkResult::Ok && link.Lost()) return false;
  if (link.Send("debug 0") != LinkResult::Ok && link.Lost()) return false;

  std::array<bool, kDcpCardSlots> pending{};
  pending.fill(true);
  int failures = 0;
  for (int round = 0; round < kCardRounds; ++round) {
    bool any = false;
    for (bool p : pending) any = any || p;
    if (!any) break;
    for (int slot = 0; slot < kDcpCardSlots; ++slot) {
      if (!pending[static_cast<std::size_t>(slot)]) continue;
      CardSlotReading& reading = out.slots[static_cast<std::size_t>(slot)];
      // Slots 0 to 5 are matched by the characters '0' to '5'.
      const char digit = static_cast<char>('0' + slot);
      bool answered = false;
      // A slot is asked again until it answers. Each failed exchange counts toward the limit for
      // the whole check, so only that limit or a lost link ends the retries.
      while (!answered) {
        bool failed = link.Send("esn " + std::to_string(slot)) != LinkResult::Ok;
        std::string line;
        while (!failed && !answered) {
          if (link.ReadLine(line, kCardLineSize, kCardLineMs) != LinkResult::Ok) {
            failed = true;
            break;
          }
          // With "ESN #" at position m, the slot digit must sit at m+5, and up to 16 characters
          // starting at m+9 become the ESN text. A line that ends before m+9 gives an empty text.
          const std::size_t mark = line.find("ESN #");
          if (mark != std::string::npos && mark + 5 < line.size() && line[mark + 5] == digit) {
            const std::size_t from = mark + 5 + 4;
            reading.esnText = from < line.size() ? line.substr(from, 16) : std::string();
            reading.typeIndex = DcpCardTypeIndex(ModelOf(reading.esnText));
            // Only a card the table knows clears the slot. An unknown card is stored with index -1
            // and is asked for again in the next round.
            if (reading.typeIndex >= 0) {
              pending[static_cast<std::size_t>(slot)] = false;
              if (slot == 1 && DcpCardTypeModel(reading.typeIndex) == kDcpPlatformModel) out.platformInSlot1 = true;
            }
            answered = true;
          } else if (NotPresentFor(line, digit)) {
            reading.esnText = display ? "Not present" : std::string(16, ' ');
            reading.typeIndex = -1;
            answered = true;
          } else if (line.find("Bad Argument for Command: esn") != std::string::npos) {
            failed = true;
          }
        }
        if (failed && (++failures >= kCardFailureLimit || link.Lost())) return false;
      }
    }
  }
  return true;
}

CardRows DescribeCardRows(const CardCheck& check, const sysdef::UnitRecord* record, bool unitNotInSystem) {
  CardRows rows;
  for (int slot = 0; slot < kDcpCardSlots; ++slot) {
    const CardSlotReading& reading = check.slots[static_cast<std::size_t>(slot)];
    CardRowText& row = rows.rows[static_cast<std::size_t>(slot)];
    row.esn = reading.esnText;
    row.type = DcpCardTypeText(reading.typeIndex);
    int expected = -1;
    // Without a record, or for a unit flagged outside the system, `expected` stays -1. Then only a
    // slot read as empty or unknown is "Correct".
    if (record && !unitNotInSystem)
      expected = DcpCardTypeIndex(sysdef::CardCodeOfKind(record->cards[static_cast<std::size_t>(slot)].cardKind));
    // For example, a reading of 782 against an expected 782 is Correct. A reading of -1 against an
    // expected 782 gives "Should be 782", and a 758 where -1 is expected gives "Should be blank";
    // each mismatch is counted.
    if (reading.typeIndex == expected) {
      row.status = "Correct";
    } else {
      ++rows.mismatches;
      char text[32];
      std::snprintf(text, sizeof text, "Should be %d", DcpCardTypeModel(expected));
      row.status = expected < 0 ? "Should be blank" : text;
    }
  }
  return rows;
}

sysdef::UnitRecord* FindConnectedUnit(sysdef::SystemCompiler* model, const std::string& connectedEsn) {
  if (!model) return nullptr;
  sysdef::EsnBytes esn{};
  // The text is converted into zeroed BCD bytes, and the model searches its units by those bytes.
  sysdef::EsnTextToBcd(connectedEsn, esn);
  return model->FindUnitByEsn(esn);
}

DcpFaceOpening DescribeDcpFace(const CardCheck& check, const sysdef::UnitRecord* record, bool unitNotInSystem,
                               bool systemLoaded) {
  DcpFaceOpening face;
  face.cards = DescribeCardRows(check, record, unitNotInSystem);
  // A unit without the platform card in slot 1 is shown under the radio-unit group.
  face.tavixRadioGroup = !check.platformInSlot1;
  face.caption = check.platformInSlot1 ? "Check Plug-in cards and Config for" : "Check Plug-in cards for";
  face.caption += ":  ";
  if (record) {
    face.caption += record->name;
  } else {
    face.caption += check.slots[0].esnText;
    if (systemLoaded) face.caption += "  -  NOT PART OF CURRENT SYSTEM!";
  }
  // The examination decides whether "&Update Cfg" is offered; a unit the
  // system lacks has nothing to download.
  face.updateEnabled = false;
  // Examination needs both a record and the platform card. The update button is hidden only for a
  // unit that has a record but no platform card.
  face.examine = record && check.platformInSlot1;
  face.updateShown = !record || check.platformInSlot1;
  return face;
}

}  // namespace capture
