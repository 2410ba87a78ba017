// Configuration-file lines as the writer's text mode laid them out
// (config_line_reader.h).
#include "sysdef/parser/config_line_reader.h"

#include "sysdef/catalogue/config_language.h"

namespace sysdef {

bool ConfigLineReader::Next(std::string& line) {
  line.clear();
  bool readAny = false;
  for (int taken = 0; taken < kMaxLineCharacters; ++taken) {
    int c = std::getc(file_);
    if (c == EOF) return readAny;
    readAny = true;
    if (c == '\r') {
      const int next = std::getc(file_);
      if (next == '\n') return true;
      if (next != EOF) std::ungetc(next, file_);
    }
    if (c == '\n') return true;
    line += static_cast<char>(c);
  }
  return true;
}

}  // namespace sysdef
