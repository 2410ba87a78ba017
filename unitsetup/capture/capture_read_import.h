#pragma once
// "&Read Capture": what the host's archive may become in the user database
// when a system of its name is there already, and what each failed fetch
// tells the user.
#include <string>
#include <vector>

namespace capture {

// Every host import is marked as coming from a host.
constexpr unsigned kHostImportFlags = 32;

struct HostImportChoice {
  const char* text;
  unsigned flags;
};

// The choices when the database already holds a system of the host's name;
// without the third when this version's folder with its archive exists
// (`selectionState` 5 or more), since loading it for the monitor would only
// repeat it.
std::vector<HostImportChoice> HostImportChoices(int selectionState);

// The box text of a fetch result other than 1.
std::string HostFetchFailureText(int result);

}  // namespace capture
