#pragma once
// The route table run's progress marks in blackbox trace 1, the trace a
// capture write opens before it hands over to the route table: after a
// crash the trace shows how far the run came. The numbers rise with the
// run's phases: the opening, the base check, the loading and compile, the
// programming and its steps, the wait for the base and the verification.
// A mark is written only while trace 1 is open.
namespace route {

enum RouteMark : int {
  // The opening loads and programs nothing by itself.
  kMarkNothingAutomatic = -6,

  kMarkOpened = 133,
  kMarkOpeningHostQuietened = 134,
  kMarkOpeningBaseChecked = 135,
  kMarkOpeningAutoLoad = 136,
  kMarkOpeningAutoProgram = 137,
  kMarkOpeningAutoClosed = 138,

  kMarkCheckStart = 140,
  kMarkCheckBaseSeen = 141,
  kMarkCheckPendingDone = 142,
  kMarkCheckUnitsListed = 143,
  kMarkCheckCycleRead = 144,
  kMarkCheckDone = 145,

  kMarkLoadStart = 147,
  kMarkLoadFileTaken = 148,
  kMarkLoadExportHandedOver = 149,
  kMarkLoadCompiled = 150,

  kMarkCompileStart = 152,
  kMarkCompileDone = 153,

  kMarkProgramStart = 155,
  kMarkProgramOutcomeShown = 156,

  kMarkDataStart = 158,
  kMarkDataLinkReady = 159,
  kMarkDataCleared = 160,
  kMarkDataBaseReset = 161,
  kMarkDataBaseReady = 162,
  kMarkDataLinesSent = 163,
  kMarkDataPendingDone = 164,
  kMarkDataResetAgain = 165,
  kMarkDataVerified = 166,
  kMarkDataSucceeded = 167,
  kMarkDataFailed = 168,

  kMarkClearUnits = 170,
  kMarkClearUnitsDone = 171,
  kMarkResetBase = 173,
  kMarkResetBaseDone = 174,

  kMarkWaitReady = 176,
  kMarkWaitReadyLoading = 177,
  kMarkWaitReadyLoaded = 178,
  kMarkWaitReadyDone = 179,

  kMarkVerifyStart = 181,
  kMarkVerifyHostReset = 182,
  kMarkVerifyReconnected = 184,
  kMarkVerifyBaseReady = 186,
  kMarkVerifyUnitsListed = 188,
  kMarkVerifyDone = 190,
};

// Writes the mark into trace 1 when it is open.
void MarkRouteRun(RouteMark mark);

}  // namespace route
