#pragma once
// Showing a file to the user in the desktop's viewer ("xdg-open"), found on
// PATH by absolute folders only and started from an argument vector (no
// shell), so a path with blanks, quotes or "$(...)" is one argument. The
// viewer outlives the call; a small thread reaps it.
#include <string>

namespace platform {

// False when no viewer was found or it could not be started.
bool OpenFileInViewer(const std::string& path);

}  // namespace platform
