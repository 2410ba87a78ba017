#pragma once
// Which thread may touch a piece of state. The UI thread is the one that
// started the program (it ran the program's static initialisation, before
// main). State that only the UI thread may touch calls AssertUiThread in its
// accessor: a debug build stops at once, naming the state, when another
// thread touches it; a release build checks nothing.
namespace platform {

bool OnUiThread();

// Debug builds: when the calling thread is not the UI thread, writes
// "<what> touched from a thread other than the UI thread" to standard error
// and aborts.
void AssertUiThread(const char* what);

// Whether AssertUiThread checks anything in this build.
bool ThreadChecksEnabled();

}  // namespace platform
