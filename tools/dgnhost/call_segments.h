// A block's calls worked through segment by segment on worker threads, with what each
// segment gives taken on the calling thread in the calls' order: the work that depends
// only on a call (decoding it, its outline and its numbers) runs side by side, and what
// depends on the calls before it (the pen state, the joining of paths, the output) stays
// in one place, in order, so that the result is the same whatever the number of workers.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "host/engine.h"

namespace dgnhost {

// The workers a machine gives a picture: as many as it has processors beside the calling
// thread, at most four (the calling thread's part bounds the gain past that).
inline unsigned SegmentWorkers() {
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(processors > 1 ? processors - 1 : 1u, 1u, 4u);
}

// What one worker keeps for itself, on cache lines of its own (workers writing to one line
// would wait on each other at every write).
template <class T> struct alignas(64) PerWorker {
    T value;
};

// Runs produce(worker, begin, end, part) for every segment of `calls` on `workers` threads
// and take(part) on the calling thread, segment after segment; a part is reused once taken
// (it keeps its storage), and there are two more parts than workers. False when take
// returns false: the workers stop at their next segment. With one segment or no worker,
// everything runs on the calling thread.
template <class Part, class Produce, class Take>
bool ForEachSegment(const vnhost::DrawingCalls& calls, unsigned workers, Produce produce,
                    Take take) {
    const std::size_t segments = calls.segments();
    if (segments <= 1 || workers == 0) {
        Part part;
        for (std::size_t s = 0; s < segments; ++s) {
            produce(0u, calls.segment(s), calls.segment(s + 1), &part);
            if (!take(part)) return false;
        }
        return true;
    }
    workers = static_cast<unsigned>(std::min<std::size_t>(workers, segments));
    const std::size_t slots = static_cast<std::size_t>(workers) + 2;
    std::vector<PerWorker<Part>> parts(slots); // each filled by one worker at a time
    std::vector<char> ready(slots, 0);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;  // the segment a worker takes up next
    std::size_t taken = 0; // the segments taken so far
    bool stop = false;
    std::exception_ptr failed;

    auto work = [&](unsigned worker) {
        // Signals are the calling thread's to take (Ctrl-C sets what take checks).
        sigset_t caught;
        sigemptyset(&caught);
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&caught, signal);
        pthread_sigmask(SIG_BLOCK, &caught, nullptr);
        // The worker's own copy of what it calls: the calling thread's stack, where the
        // original lies, is written all the time.
        Produce mine = produce;
        for (;;) {
            std::size_t s;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return stop || next >= segments || next < taken + slots; });
                if (stop || next >= segments) return;
                s = next++;
            }
            try {
                mine(worker, calls.segment(s), calls.segment(s + 1), &parts[s % slots].value);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!failed) failed = std::current_exception();
                stop = true;
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                ready[s % slots] = 1;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back(work, w);

    bool going = true;
    for (std::size_t s = 0; s < segments && going; ++s) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return ready[s % slots] || failed; });
            if (failed) break;
        }
        going = take(parts[s % slots].value);
        {
            std::lock_guard<std::mutex> lock(mutex);
            ready[s % slots] = 0;
            taken = s + 1;
            if (!going) stop = true;
        }
        changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    changed.notify_all();
    for (std::thread& t : threads)
        t.join();
    if (failed) std::rethrow_exception(failed);
    return going;
}

} // namespace dgnhost
