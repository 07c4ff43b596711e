/*
 * Holds the SIGINT state that the loading and writing code shares: a flag set by the first signal
 * and the path of the file to delete on the second. The handler calls only unlink and _exit, which
 * POSIX allows inside a signal handler.
 */
#include "interrupt.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace dgnhost {
namespace {

constexpr int kStoppedStatus = 130;

volatile std::sig_atomic_t g_interrupted = 0;
// Written only while SIGINT is blocked, read by the handler.
char g_partial[4096] = "";

extern "C" void OnInterrupt(int) {
    if (g_interrupted) {
        if (g_partial[0] != '\0') ::unlink(g_partial);
        ::_exit(kStoppedStatus);
    }
    g_interrupted = 1;
}

// SIGINT held back while the handler's state changes.
class InterruptsHeld {
public:
    InterruptsHeld() {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGINT);
        sigprocmask(SIG_BLOCK, &held, &saved_);
    }
    ~InterruptsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t saved_;
};

} // namespace

void CatchInterrupt() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool Interrupted() {
    return g_interrupted != 0;
}

void SetPartialOutput(const char* path) {
    const InterruptsHeld held;
    // A path of 4095 bytes still fits with its terminator; a longer one is dropped like null, and
    // a second interrupt then ends the program without removing a file.
    if (path == nullptr || std::strlen(path) >= sizeof g_partial) {
        g_partial[0] = '\0';
        return;
    }
    std::strcpy(g_partial, path);
}

} // namespace dgnhost
