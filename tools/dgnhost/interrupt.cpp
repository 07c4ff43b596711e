#include "interrupt.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace dgnhost {
namespace {

constexpr int kStoppedStatus = 130;
constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_interrupted = 0;
// Written only while the caught signals are blocked, read by the handlers.
char g_partial[4096] = "";

void RemovePartialOutput() {
    if (g_partial[0] != '\0') ::unlink(g_partial);
}

extern "C" void OnInterrupt(int) {
    if (g_interrupted) {
        RemovePartialOutput();
        ::_exit(kStoppedStatus);
    }
    g_interrupted = 1;
}

// SIGTERM, SIGHUP: the partial output goes, then the signal ends the program as it would
// have without a handler (raised again once the handler returns, with its default action).
extern "C" void OnEnd(int signal) {
    RemovePartialOutput();
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    ::raise(signal);
}

sigset_t CaughtSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kCaught)
        sigaddset(&set, s);
    return set;
}

// The caught signals held back while the handlers' state changes.
class SignalsHeld {
public:
    SignalsHeld() {
        const sigset_t held = CaughtSet();
        sigprocmask(SIG_BLOCK, &held, &saved_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_;
};

// DGNHOST_RAISE: the signal to raise (0: none), and when.
struct RaisePoint {
    int signal = 0;
    bool atOutput = false;
    long percent = 0;
};
RaisePoint g_raise;

RaisePoint ReadRaisePoint(const char* text) {
    RaisePoint point;
    if (text == nullptr) return point;
    const char* at = std::strchr(text, '@');
    if (at == nullptr) return point;
    const std::size_t nameLength = static_cast<std::size_t>(at - text);
    int signal = 0;
    if (nameLength == 3 && std::strncmp(text, "INT", 3) == 0) signal = SIGINT;
    if (nameLength == 4 && std::strncmp(text, "TERM", 4) == 0) signal = SIGTERM;
    if (nameLength == 3 && std::strncmp(text, "HUP", 3) == 0) signal = SIGHUP;
    const char* when = at + 1;
    if (std::strcmp(when, "output") == 0) {
        point.atOutput = true;
    } else {
        char* end = nullptr;
        const long percent = std::strtol(when, &end, 10);
        if (end == when || *end != '\0' || percent < 0 || percent > 100) return point;
        point.percent = percent;
    }
    point.signal = signal;
    return point;
}

void RaiseOnce() {
    const int signal = g_raise.signal;
    g_raise.signal = 0;
    ::raise(signal);
}

} // namespace

void CatchInterrupt() {
    struct sigaction action = {};
    action.sa_mask = CaughtSet(); // one handler at a time
    action.sa_handler = OnInterrupt;
    sigaction(SIGINT, &action, nullptr);
    action.sa_handler = OnEnd;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    g_raise = ReadRaisePoint(std::getenv("DGNHOST_RAISE"));
}

bool Interrupted() {
    if (g_raise.signal != 0 && g_raise.atOutput && g_partial[0] != '\0') RaiseOnce();
    return g_interrupted != 0;
}

void AtProgress(long percent) {
    if (g_raise.signal != 0 && !g_raise.atOutput && percent >= g_raise.percent) RaiseOnce();
}

void SetPartialOutput(const char* path) {
    const SignalsHeld held;
    if (path == nullptr || std::strlen(path) >= sizeof g_partial) {
        g_partial[0] = '\0';
        return;
    }
    std::strcpy(g_partial, path);
}

} // namespace dgnhost
