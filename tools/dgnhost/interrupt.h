// Ctrl-C: the first interrupt is only noted, so that the load in progress can be stopped
// through the filter's Progress event and partial output removed; a second one removes the
// partial output file at once and ends the program.
#pragma once

namespace dgnhost {

// Installs the handler of SIGINT.
void CatchInterrupt();
// Whether Ctrl-C has been pressed since CatchInterrupt.
bool Interrupted();
// The file being written, for a second Ctrl-C to remove (null: none). The path is copied.
void SetPartialOutput(const char* path);

} // namespace dgnhost
