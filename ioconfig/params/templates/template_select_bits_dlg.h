#pragma once
// "Select Bits" (177): a list of up to 32 bit names beside a 32-bit mask.
// Nothing in the program opens it; OK clears the mask.
#include <cstdint>
#include <vector>

#include "platform/cstring.h"
#include "ui/dialog.h"

namespace ioconfig {

enum SelectBitsIds : int {
  kSelectBitsDlgId = 177,
  kSelectBitsList = 1366,
};

// The names the list shows: up to 32, ending at the first empty one.
std::vector<CString> ShownBitNames(const std::vector<CString>& names);

class SelectBitsDlg : public ui::Dialog {
public:
  explicit SelectBitsDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  std::uint32_t mask = 0;
  std::vector<CString> bitNames;

protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

}  // namespace ioconfig
