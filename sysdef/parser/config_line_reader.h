#pragma once
// Reads a configuration file the way its writer's text mode laid it out: CR
// LF and LF end a line, and a line is taken at most 179 characters at a time
// (its line end counting as one of them), so a longer line arrives as
// several.
#include <cstdio>
#include <string>

namespace sysdef {

class ConfigLineReader {
public:
  explicit ConfigLineReader(std::FILE* file) : file_(file) {}
  // The next piece of a line, without its line end; false at the end of the
  // file.
  bool Next(std::string& line);

private:
  std::FILE* file_;
};

}  // namespace sysdef
