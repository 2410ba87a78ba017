#pragma once
// What a job's worker may ask of the dialog that runs the job. The dialog
// implements it; every call may come from the worker thread and returns
// once the user-interface thread has done it (from the user-interface
// thread itself it acts at once). Texts travel by value: nothing the worker
// hands over has to outlive the call.
#include <cstdint>
#include <string>

namespace ioconfig {

class JobOwner {
public:
  virtual ~JobOwner() = default;

  // A message box on the dialog; the button pressed, -1 when nobody could
  // answer (the dialog has no window).
  virtual int JobMessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
  // The dialog's big status text (shown while no job runs).
  virtual void SetStatusText(const std::string& text) = 0;
  // The dialog's second status line, shown.
  virtual void SetMainStatusText(const std::string& text) = 0;
  virtual void EnableControl(int id, bool enable) = 0;
  virtual void SetControlText(int id, const std::string& text) = 0;
  // The dialog's caption.
  virtual void SetWindowCaption(const std::string& text) = 0;
  // The selected item's text of a combo box, "" when nothing is selected.
  virtual std::string ComboText(int id) = 0;
  virtual int CurrentTab() = 0;
  // Starts a window timer, asking for id first (then id + 29 ...); the id
  // granted, 0 when none was.
  virtual int StartTimer(int id, int periodMs) = 0;

  // The job's end: the numbered message with its number argument, handled
  // by the dialog's end handler, which ends the job.
  virtual void SendEndMessage(unsigned message, std::uintptr_t wParam) = 0;
  virtual void PostEndMessage(unsigned message, std::uintptr_t wParam) = 0;
};

}  // namespace ioconfig
