#pragma once
// Every dialog tells the debug log when it opens ("Dialog " and its class
// name). Start-up calls this once.
namespace app {
void InstallDialogLogging();
}
