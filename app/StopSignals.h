// app/StopSignals.h: a polite stop for the runs without a window. SIGTERM, SIGINT and SIGHUP end a
// headless run or a script between frames, so the program leaves the normal way and saves the player's
// progress; a window run gets the same through its window's quit event.
#pragma once

// Installs the handlers. A blocked read of the script (stdin) is interrupted rather than restarted.
void CatchStopSignals();
// The signal that asked to stop, or 0.
int StopSignal();
