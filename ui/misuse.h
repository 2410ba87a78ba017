#pragma once
// Faults in the code that drives the framework: a control id its dialog's
// template does not have, an id a template holds twice, a tree handle whose
// item is gone, a row past the end of a list. The call is refused (an empty
// or invalid result, nothing changed) and the fault is reported here, so
// that a test fails on it instead of the program reading the wrong control
// or freed memory. Without a handler the report goes to standard error.
#include <functional>
#include <string>

namespace ui {

void ReportMisuse(const std::string& what);
// nullptr goes back to standard error. Test mains make each report a failure.
void SetMisuseHandler(std::function<void(const std::string& what)> handler);

}  // namespace ui
