// Runs a program as a process, as a person would from a shell but without one: the
// arguments go to it as they are, and what it prints is captured.
#pragma once

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace dgntest {

struct ProcessResult {
    bool started = false; // false when the program could not be run (not installed)
    int exitCode = -1;    // the exit status; -1 when it did not exit normally
    int signal = 0;       // the signal that ended it, when one did
    std::string out, err;
};

// When to give up on a running program (SIGKILL); zero: never. It only ends a hang: a time
// says nothing of how far a program has got on another machine, so a test that must
// interrupt a program at a point of its run has the program mark that point (dgnhost's
// DGNHOST_RAISE).
struct ProcessLimits {
    std::chrono::seconds killAfter{0};
};
// The limit the tests give a program that should end: far above the slowest sound run
// (the largest picture takes seconds, a sanitizer build tens of them), so only a hang
// reaches it, on any machine.
inline constexpr ProcessLimits kEndsOrHangs{std::chrono::seconds(900)};

// This process's environment with `extra` (NAME=VALUE each) in place of its own variables
// of those names.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra)
            replaced = replaced || x.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Runs argv[0], looked up in PATH, with the arguments argv[1...], and waits for it.
// `environment` (NAME=VALUE each) is added to the program's environment.
inline ProcessResult RunProcess(const std::vector<std::string>& argv,
                                ProcessLimits limits = ProcessLimits(),
                                const std::vector<std::string>& environment = {}) {
    ProcessResult result;
    int outPipe[2], errPipe[2];
    if (::pipe(outPipe) != 0) return result;
    if (::pipe(errPipe) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envText = EnvironmentWith(environment);
    std::vector<char*> env;
    for (std::string& e : envText)
        env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (spawned == 0) {
        // Both pipes are drained together, so a program that fills one cannot stall.
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        std::string* sinks[2] = {&result.out, &result.err};
        const auto start = std::chrono::steady_clock::now();
        const bool timed = limits.killAfter.count() > 0;
        int open = 2;
        while (open > 0) {
            if (timed && std::chrono::steady_clock::now() - start >= limits.killAfter)
                ::kill(pid, SIGKILL);
            if (::poll(fds, 2, timed ? 20 : -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0) continue;
                char buffer[65536];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(n));
                } else {
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // posix_spawnp reports a program it cannot find as exit 127 of the child.
        result.started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    return result;
}

} // namespace dgntest
