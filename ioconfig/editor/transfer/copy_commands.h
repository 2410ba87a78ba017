#pragma once
// "Copy System" (the systems list's or the tree's system) and "Copy Unit"
// (the selected unit item): each asks in its dialog, then copies through
// the window-free copies (ioconfig/jobs/system_copy.h, unit_copy.h).
namespace ioconfig {

class IoConfigDlg;

void OnCopySystem(IoConfigDlg& dialog);
void OnCopyUnits(IoConfigDlg& dialog);

}  // namespace ioconfig
