// Ctrl-C: the first interrupt is only noted, so that the load in progress can be stopped
// through the filter's Progress event and partial output removed; a second one ends the
// program at once.
#pragma once

namespace dgnhost {

// Installs the handler of SIGINT.
void CatchInterrupt();
// Whether Ctrl-C has been pressed since CatchInterrupt.
bool Interrupted();

} // namespace dgnhost
