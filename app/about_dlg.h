#pragma once
// "About Corvane" (dialog 400): the program version and what the program
// knows of the connected unit. A click on its icon switches the comms debug
// console.
#include <string>

#include "app/identification.h"
#include "ui/dialog.h"

namespace app {

constexpr const char* kProgramVersion = "Corvane Version v3.26.52";
constexpr const char* kBuildLabel = "";

enum AboutDlgIds : int {
  kAboutDlgId = 400,
  kAboutIconId = 4121,
  kAboutVersionId = 4441,
  kAboutRightId = 4443,
  kAboutUnitId = 3804,
  kAboutDateId = 3807,
  kAboutEsnId = 3809,
  kAboutMuxId = 3825,
  kAboutStatusId = 3829,
};

// The texts of the box, apart from any window.
struct AboutTexts {
  std::string version;
  std::string unit;
  std::string date;
  std::string esn;
  std::string mux;
  std::string status;
  bool hasDate = false;
  bool hasMux = false;
  bool statusTwoLines = false;
};

struct AboutFacts {
  bool identified = false;  // connected and identified
  int productIndex = -1;
  int appearance = 0;
  devicelink::DeviceType linkType = devicelink::DeviceType::HostV1;
  bool muxCapable = false;
  int aliveMinutes = -1;  // -1: not read
};
AboutTexts BuildAboutTexts(const AboutFacts& facts, const ConnectedUnitInfo& info, const std::string& hostStatus);

class AboutDlg : public ui::Dialog {
public:
  explicit AboutDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();
  const AboutTexts& Texts() const { return texts_; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;

private:
  AboutTexts texts_;
  std::string rightText_;  // bound to the hidden right-aligned line, which stays empty
};

}  // namespace app
