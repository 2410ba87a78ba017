#pragma once
// The window's route export (button 1000 and the export pipeline): route/'s
// export with the window's connections and folders. The automation record
// belongs to the UI thread, so it is read and written here, never in route/.
#include "platform/cstring.h"

namespace route {
class RouteDialogLink;
}

namespace ioconfig {

class IoConfigDlg;

// `link` answers the systems combo and shows the boxes (a job's worker goes
// through the JobOwner). A route table extraction's layout goes beside its
// export file, wherever the export runs, and its path into the record.
void RunRouteExport(IoConfigDlg& dialog, route::RouteDialogLink& link, const CString& systemName,
                    const CString& folder, const CString& fileName);

}  // namespace ioconfig
