#pragma once
// Dialog 166 "Multiple Mapping": what a range unmap does with an address
// that carries more than one mapping. Stop the whole operation, skip the
// address, or unmap all of it; "Same for Others" gives the answer to every
// later such address. Closed without OK, it stops the operation.
#include <functional>
#include <optional>
#include <vector>

#include "ui/dialog.h"

namespace ioconfig {

enum MultipleMappingIds : int {
  kMultipleMappingDlgId = 166,
  kMultipleMappingQuestion = 1523,
  kStopOperationRadio = 1524,
  kSkipAddressRadio = 1525,
  kUnmapAllRadio = 1526,
  kSameForOthersBox = 1527,
  kMultipleMappingActions = 1528,
};

enum class MultipleMappingAction { kStop = 0, kSkip = 1, kUnmapAll = 2 };

struct MultipleMappingAnswer {
  MultipleMappingAction action = MultipleMappingAction::kStop;
  bool sameForOthers = false;
};

class MultipleMappingDlg : public ui::Dialog {
public:
  explicit MultipleMappingDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  int address = 0;                                                // in
  MultipleMappingAction action = MultipleMappingAction::kStop;   // out
  bool sameForOthers = false;                                     // out, written by OK only

protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

// Shows the prompt for the address; anything but OK reads as "Stop Operation".
MultipleMappingAnswer AskMultipleMapping(ui::Dialog* parent, int address);

// One address chosen for a range unmap: its row in the left list, the
// address and how many mappings it carries.
struct UnmapAddress {
  int row = 0;
  int address = 0;
  int mappings = 0;
};

// The addresses to unmap, in order: those with one mapping, and those with
// several that the answers keep. An answer with "Same for Others" stands for
// every later address with several mappings. nullopt when an answer stopped
// the operation.
using MultipleMappingPrompt = std::function<MultipleMappingAnswer(int address)>;
std::optional<std::vector<UnmapAddress>> ChooseAddressesToUnmap(const std::vector<UnmapAddress>& selected,
                                                                const MultipleMappingPrompt& ask);

}  // namespace ioconfig
