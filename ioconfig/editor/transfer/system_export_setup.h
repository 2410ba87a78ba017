#pragma once
// The export pipeline (ioconfig/transfer) on the window's connections,
// folders and job: the save's export of a system, and the archive made
// before a system is activated.
#include "ioconfig/transfer/export/export_pipeline.h"

namespace ioconfig {

class IoConfigDlg;

// The setup of one export; `worker` serves the running job (nullptr
// without one). The route file and the Elgal texts go through the window's
// route and transfer features.
ExportSetup MakeExportSetup(IoConfigDlg& dialog, GeneratorWorker* worker);

}  // namespace ioconfig
