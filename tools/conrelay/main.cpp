/*
 * Runs the relay on the arguments after the program name.
 */
#include <string>
#include <vector>

#include "tools/conrelay/relay.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return conrelay::RunRelay(args);
}
