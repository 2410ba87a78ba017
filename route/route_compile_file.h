#pragma once
// Compiling a route layout file into the route file beside it, the one call
// of the route table dialog, the route export and the DCP monitor's route
// check. The compile state is the program's one RouteCompiler.
#include <string>

#include "route/route_compiler.h"

namespace route {

// The program's compiler: its result texts describe the last compile. One
// compile runs at a time (the UI thread, or a job's worker while the UI
// thread waits for it).
RouteCompiler& TheRouteCompiler();

// The route file of a layout: the path without its extension (from the last
// "." of the file name, never one of a folder) followed by ".rte".
std::string RouteFilePath(const std::string& layoutPath);

// Compiles the layout at path (CR LF read as LF) for a base of that version
// (major x 256 + minor) into RouteFilePath(path), written with CR LF. False
// only when a file cannot be opened, with RouteErrorText set; otherwise true
// and the outcome is in the compiler's result texts. A layout that cannot be
// read to its end is not compiled: an error text, and no route file.
bool CompileRouteFile(const std::string& path, int baseVersion);

}  // namespace route
