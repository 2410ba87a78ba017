#include <string>
#include <vector>

#include "tools/logcsv/converter.h"

// Hands the arguments after the program name to RunLogCsv and returns its code.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return logcsv::RunLogCsv(args);
}
