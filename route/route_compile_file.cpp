/*
 * Runs one compile of a layout file through the program's single RouteCompiler: the layout is read
 * whole with CR LF folded to LF, the route file beside it is created, and open, read and write
 * problems land in the compiler's error text.
 */
#include "route/route_compile_file.h"

#include <cstdio>
#include <memory>

#include "route/route_marks.h"

namespace route {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string Truncated220(const std::string& text) { return text.substr(0, 220); }

// The whole file as text mode reads it: CR LF becomes LF. False on a read error.
bool ReadLayout(std::FILE* file, std::string& text) {
  char buffer[65536];
  std::size_t n;
  // A CR waits for the next character, even across reads: before LF it is dropped, otherwise kept,
  // so "a\r\nb" reads as "a\nb".
  bool pendingCr = false;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    for (std::size_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (pendingCr && c != '\n') text.push_back('\r');
      pendingCr = c == '\r';
      if (!pendingCr) text.push_back(c);
    }
  }
  if (pendingCr) text.push_back('\r');
  return std::ferror(file) == 0;
}

}  // namespace

RouteCompiler& TheRouteCompiler() {
  static RouteCompiler compiler;
  return compiler;
}

std::string RouteFilePath(const std::string& layoutPath) {
  const std::size_t slash = layoutPath.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = layoutPath.find_last_of('.');
  const bool dotInName = dot != std::string::npos && dot >= nameStart;
  // For "cfg.d/layout" the only dot sits in a folder, so the result is "cfg.d/layout.rte";
  // "x/a.lay" gives "x/a.rte".
  return (dotInName ? layoutPath.substr(0, dot) : layoutPath) + ".rte";
}

bool CompileRouteFile(const std::string& path, int baseVersion) {
  MarkRouteRun(kMarkCompileStart);
  RouteCompiler& compiler = TheRouteCompiler();
  compiler.RouteSummaryText = "Problem opening Route file";
  compiler.RouteErrorText.clear();
  compiler.RouteWarningText.clear();
  File layout(std::fopen(path.c_str(), "rb"));
  if (!layout) {
    compiler.RouteErrorText = "Error opening file " + Truncated220(path);
    return false;
  }
  std::string text;
  if (!ReadLayout(layout.get(), text)) {
    compiler.RouteErrorText = "Error reading file " + Truncated220(path) + "\n";
    // A read error still returns true; only the error text reports it.
    return true;
  }
  const std::string routePath = RouteFilePath(path);
  File route(std::fopen(routePath.c_str(), "w+b"));
  if (!route) {
    compiler.RouteErrorText = "Error opening temporary file " + Truncated220(routePath);
    return false;
  }
  // Version 2.60 is 2 x 256 + 60 = 572, the first that compiles with sub ids.
  compiler.CompileRouteLayout(text, route.get(), baseVersion >= kSubIdBaseVersion ? kModeSubIds : 0);
  if (std::fflush(route.get()) != 0 || std::ferror(route.get()) != 0) {
    compiler.RouteErrorText = "Error writing file " + Truncated220(routePath) + "\n";
  }
  MarkRouteRun(kMarkCompileDone);
  return true;
}

}  // namespace route
