#pragma once
// The card check of a radio unit on the cable: which card sits in each of
// its six slots ("esn %d"), and what the data-collection face shows for
// them against the system's record of the unit. The main dialog runs the
// check without display to learn the cards of a unit the system lacks.
#include <array>
#include <string>

#include "devicelink/link/link_session.h"
#include "sysdef/model/system_records.h"

namespace sysdef {
class SystemCompiler;
}

namespace capture {

constexpr int kDcpCardSlots = 6;
// Slot 1 holding this card makes the unit a data-collection platform.
constexpr int kDcpPlatformModel = 776;

// The card types the face names; the first three digits of a card ESN are
// its model number. -1, "" or -1 outside the table.
int DcpCardTypeIndex(int model);
const char* DcpCardTypeText(int index);
int DcpCardTypeModel(int index);

struct CardSlotReading {
  // 16 characters; "Not present" (with display) or 16 blanks (without) for
  // an empty slot.
  std::string esnText;
  int typeIndex = -1;  // -1: no card, or one the table does not know
};

struct CardCheck {
  std::array<CardSlotReading, kDcpCardSlots> slots;
  bool platformInSlot1 = false;
};

// Asks the unit for each slot's card, up to four rounds for the slots still
// unanswered. False when the link failed: 21 failures (send failures,
// silences, "Bad Argument") over the whole check.
bool ReadCardEsns(devicelink::LinkSession& link, bool display, CardCheck& out);

// One card row of the face. An empty type text leaves the control as it is.
struct CardRowText {
  std::string type;
  std::string esn;
  std::string status;  // "Correct", "Should be blank", "Should be %u"
};

struct CardRows {
  std::array<CardRowText, kDcpCardSlots> rows;
  int mismatches = 0;
};

// The rows against the record's cards; without a record, or with the unit
// flagged as outside the system, every slot is expected empty.
CardRows DescribeCardRows(const CardCheck& check, const sysdef::UnitRecord* record, bool unitNotInSystem);

// What the data-collection face shows once the cards are read.
struct DcpFaceOpening {
  std::string caption;
  bool tavixRadioGroup = false;  // the unit group reads "Tavix Radio Unit"
  bool updateShown = true;       // "&Update Cfg"
  bool updateEnabled = false;
  bool examine = false;          // the first idle message runs the examination
  CardRows cards;
};

// The record of the connected unit in the model by its ESN text; null
// without a model or when the model lacks it.
sysdef::UnitRecord* FindConnectedUnit(sysdef::SystemCompiler* model, const std::string& connectedEsn);

// `systemLoaded`: the current model has a load result other than none.
DcpFaceOpening DescribeDcpFace(const CardCheck& check, const sysdef::UnitRecord* record, bool unitNotInSystem,
                               bool systemLoaded);

}  // namespace capture
