#pragma once
// The texts of a unit's "log list" reply that the listing writes to its
// files, and the stamp the next listing starts from. Reply lines are
// outside input: what does not match the rules is refused, never guessed.
#include <string>
#include <string_view>

namespace hostlogs {

// "DD/MM/YY hh:mm" with a real calendar day (29 February only in a year
// divisible by 4).
bool IsValidListStamp(std::string_view stamp);

// Eight pairs ",low,high" of 16-bit words, each pair a single-precision
// value, as "%f," each; stops at the first missing "," or number.
std::string FloatWordsToText(std::string_view text);

// A digital record line without its keyword: "05/03/07,14:30,1,3,digital,1,0"
// gives "05/03/07,14:30,1,3,1,0"; "" when the line has no "digital".
std::string DigitalListLine(std::string_view line);

}  // namespace hostlogs
