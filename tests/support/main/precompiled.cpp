// The anchor of the test programs' shared precompiled header: a library
// needs a source of its own to make one.
