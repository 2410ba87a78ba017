#pragma once
// The host's id for "Enter Host Id": the test of the typed text, the read of
// " Id=" from "show cfg" and the write.
#include <optional>
#include <string>

#include "devicelink/link/link_session.h"

namespace hostcfg {

constexpr int kHostIdMax = 247;

// Blanks and digits only, not empty, the leading number 0 to 247 ("1 2" is
// 1). Every kind of host refuses a number past the range: one that is
// quietly taken as 0 would be written as id 0.
std::optional<int> TestHostIdText(const std::string& text);

// The id of the first " Id=" line of "show cfg", then up to "ok". `id`
// stays when the send failed or no " Id=" line came; false then, and when
// a line timed out.
bool ReadHostId(devicelink::LinkSession& link, int& id);

// "host Id = 17" on a radio host's link, "w2s Id = 17" on any other.
std::string HostIdCommand(bool radioLink, int id);

}  // namespace hostcfg
