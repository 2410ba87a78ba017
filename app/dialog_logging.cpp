/*
 * Sends the dialog layer's open notices into the debug log.
 */
#include "app/dialog_logging.h"

#include "devicelink/debug_log.h"
#include "ui/dialog.h"

namespace app {
void InstallDialogLogging() {
  ui::SetDialogLogger([](const std::string& text) { devicelink::LogText(text); });
}
}  // namespace app
