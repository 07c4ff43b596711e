// The processor time the calling thread has used. A bound on the work of a call measured
// with it holds on a loaded machine too: unlike the wall clock, it does not advance while
// other programs have the processor.
#pragma once

#include <time.h>

namespace dgntest {

// Seconds of processor time of this thread so far.
inline double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace dgntest
