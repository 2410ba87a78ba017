// Fuzz target: the route layout compiler on arbitrary layouts, for both
// kinds of base. Every compile ends with an error text or a summary, and a
// route file of whole lines the base's programming knows, the cycle last.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "route/route_compiler.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view layout(reinterpret_cast<const char*>(data), size);
  for (int mode : {route::kModeSubIds, 0}) {
    std::FILE* out = std::tmpfile();
    Check(out != nullptr);
    route::RouteCompiler compiler;
    compiler.CompileRouteLayout(layout, out, mode);
    std::string text;
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(out);
    int lines = 0;
    std::string last;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find("\r\n", start);
      Check(end != std::string::npos);
      const std::string line = text.substr(start, end - start);
      Check(line.rfind("add unit ", 0) == 0 || line.rfind("route unit ", 0) == 0 || line.rfind("wakeup ", 0) == 0 ||
            line.rfind("cycle ", 0) == 0);
      Check(line.rfind("add unit ", 0) != 0 || line.size() + 1 <= 22);
      Check(line.find("-1") == std::string::npos);
      last = line;
      ++lines;
      start = end + 2;
    }
    Check(lines == compiler.RouteLinesWritten);
    if (compiler.RouteErrorText.empty()) {
      Check(last == "cycle 4" || last == "cycle 8" || last == "cycle 16" || last == "cycle 32");
      Check(compiler.RouteSummaryText.rfind("Units:", 0) == 0);
    } else {
      Check(compiler.RouteErrorText.back() == '\n' && compiler.RouteErrorText.size() <= 300);
    }
  }
  return 0;
}
