#pragma once
// What the MODBUS and IVC setups share in reading a host's settings: the
// text tests of their reply lines and a bounded line reader over the link.
#include <cstdint>
#include <string>

#include "devicelink/link/link_session.h"

namespace hostcfg {

// The line's first word is `word` (case ignored).
bool StartsWithWord(const std::string& line, const std::string& word);
bool StartsWithNoCase(const std::string& text, const std::string& prefix);
std::string TrimLeft(const std::string& text);
// The decimal number at the start of the text after blanks; 0 when none.
// Saturates far above any field.
long LeadingNumber(const std::string& text);
bool HasNumber(const std::string& text);
uint16_t Clamp16(long value);
// The line is "ok" (case and surrounding blanks ignored).
bool IsOkLine(const std::string& line);
// A "pending " line's flags: "mapord=on:off" names "map" (bit 0) and "ord"
// (bit 1); the first takes the text after "=", later ones after ":".
uint8_t PendingFlags(const std::string& text);

// After a write: true at an "ok" line. A host that answers "error" sends
// no "ok" after it, so that ends the wait at once rather than at the
// time-out (each line may take `timeoutMs`).
bool AwaitOk(devicelink::LinkSession& link, uint32_t timeoutMs);

// Lines of up to 127 characters, 3500 ms each; a reply that runs on past
// any host's gives up instead of reading for ever.
class ReplyLines {
public:
  explicit ReplyLines(devicelink::LinkSession& link) : link_(link) {}
  // With echo check; the replies come from a playback file when one is open.
  bool Send(const std::string& command);
  bool Next(std::string& line);
  bool UntilOk();

private:
  devicelink::LinkSession& link_;
  int lines_ = 0;
};

}  // namespace hostcfg
