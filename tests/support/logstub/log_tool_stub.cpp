// A stand-in for an outside log program. Each run appends one line to the
// file named by LOG_STUB_RECORD: its own name, then its arguments, separated
// by tabs, and the folder it ran in after a '@'. It prints "stub <name> run
// <k>" on its standard output and exits with the k-th value of the comma
// list LOG_STUB_EXITS (k counts the record's lines; 0 past the list's end).
// LOG_STUB_HOLD_MS makes it wait before it ends (a viewer left open).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  const char* record = std::getenv("LOG_STUB_RECORD");
  std::string name = argv[0];
  name = name.substr(name.rfind('/') + 1);
  int run = 0;
  if (record) {
    if (std::FILE* in = std::fopen(record, "r")) {
      for (int c; (c = std::fgetc(in)) != EOF;)
        if (c == '\n') ++run;
      std::fclose(in);
    }
    if (std::FILE* out = std::fopen(record, "a")) {
      std::string line = name;
      for (int i = 1; i < argc; ++i) line += std::string("\t") + argv[i];
      char cwd[4096];
      line += std::string("\t@") + (getcwd(cwd, sizeof cwd) ? cwd : "?");
      std::fprintf(out, "%s\n", line.c_str());
      std::fclose(out);
    }
  }
  int code = 0;
  if (const char* exits = std::getenv("LOG_STUB_EXITS")) {
    std::string list = exits;
    int k = 0;
    std::size_t at = 0;
    while (at <= list.size()) {
      std::size_t comma = list.find(',', at);
      if (comma == std::string::npos) comma = list.size();
      if (k == run) {
        code = std::atoi(list.substr(at, comma - at).c_str());
        break;
      }
      ++k;
      at = comma + 1;
    }
  }
  std::printf("stub %s run %d\n", name.c_str(), run + 1);
  std::fflush(stdout);
  if (const char* hold = std::getenv("LOG_STUB_HOLD_MS"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(hold)));
  return code;
}
