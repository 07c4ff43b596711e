// Ctrl-C and the signals that end the program. The first Ctrl-C (SIGINT) is only noted, so
// that the load in progress can be stopped through the filter's Progress event and partial
// output removed; a second one removes the partial output file at once and ends the program
// with status 130. SIGTERM and SIGHUP remove the partial output file at once and end the
// program as the signal does by default.
//
// For the tests, DGNHOST_RAISE=SIGNAL@WHEN makes dgnhost raise SIGNAL (INT, TERM or HUP)
// itself, once: WHEN is a percentage, for the first Progress event of a load at or past it,
// or "output", for the first check for a stop made while an output file is being written.
// So a test interrupts at a known point of the run, whatever the machine's speed. Any other
// value is ignored.
#pragma once

namespace dgnhost {

// Installs the handlers of SIGINT, SIGTERM and SIGHUP and reads DGNHOST_RAISE.
void CatchInterrupt();
// Whether Ctrl-C has been pressed since CatchInterrupt.
bool Interrupted();
// A load's progress (0-100), as its Progress event reports it.
void AtProgress(long percent);
// The file being written, for a second Ctrl-C or an ending signal to remove (null: none).
// The path is copied.
void SetPartialOutput(const char* path);

} // namespace dgnhost
