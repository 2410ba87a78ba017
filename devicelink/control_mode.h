#pragma once
// The kinds of field-bus controller a host drives (its control mode). The
// connected host's identification reports one; the system model keeps the
// program-wide copies (sysdef/state/control_mode.h).
namespace devicelink {

enum ControlModeKind : int {
  kControlNone = -1,
  kControlIvcMux = 0,
  kControlIvcPro = 1,
  kControlIvc64 = 2,
  kControlParallel = 3,
  kControlModbus = 4,
  kControlElgal = 5,
  kControlKestrum = 6,
};

constexpr bool IsKnownControlMode(int mode) { return mode >= kControlIvcMux && mode <= kControlKestrum; }
inline ControlModeKind ToControlMode(int mode) {
  return IsKnownControlMode(mode) ? static_cast<ControlModeKind>(mode) : kControlNone;
}

}  // namespace devicelink
