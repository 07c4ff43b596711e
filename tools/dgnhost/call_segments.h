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

// Runs produce(worker, begin, end, part) over every segment of `calls` on `workers`
// threads and take(part) on the calling thread, in the calls' order. produce works from
// begin towards end and returns where it stopped: end, or earlier when its part is full (it
// always takes at least one call); the worker then goes on with the rest of the segment in
// its next part. Each worker takes up the next segment nobody has, and keeps at most four
// parts made and not yet taken (a part is reused once taken, with its storage). False when
// take returns false: the workers stop at their next part. With no worker, or too few
// segments to be worth starting threads for (a node can hold many small blocks),
// everything runs on the calling thread (as worker 0).
template <class Part, class Produce, class Take>
bool ForEachSegment(const vnhost::DrawingCalls& calls, unsigned workers, Produce produce,
                    Take take) {
    using Iterator = vnhost::DrawingCalls::Iterator;
    constexpr std::size_t kFewestShared = 4;
    const std::size_t segments = calls.segments();
    if (segments < kFewestShared || workers == 0) {
        Part part;
        for (std::size_t s = 0; s < segments; ++s) {
            const Iterator end = calls.segment(s + 1);
            for (Iterator at = calls.segment(s); at != end;) {
                at = produce(0u, at, end, &part);
                if (!take(part)) return false;
            }
        }
        return true;
    }
    workers = static_cast<unsigned>(std::min<std::size_t>(workers, segments));
    constexpr std::size_t kLaneParts = 4;
    // One worker's parts, in the order it made them.
    struct Lane {
        PerWorker<Part> parts[kLaneParts];
        bool ends[kLaneParts] = {}; // the part ends its segment
        std::size_t head = 0, count = 0;
        std::condition_variable room; // the worker waits for a part to be taken
    };
    std::vector<Lane> lanes(workers);
    constexpr unsigned kNobody = static_cast<unsigned>(-1);
    std::vector<unsigned> owner(segments, kNobody); // the worker of each segment
    std::mutex mutex;
    std::condition_variable filled; // the calling thread waits for a part
    std::size_t next = 0;           // the segment a worker takes up next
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
        Lane& lane = lanes[worker];
        try {
            for (;;) {
                std::size_t s;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (stop || next >= segments) return;
                    s = next++;
                    owner[s] = worker;
                }
                const Iterator end = calls.segment(s + 1);
                for (Iterator at = calls.segment(s); at != end;) {
                    std::size_t slot;
                    {
                        std::unique_lock<std::mutex> lock(mutex);
                        lane.room.wait(lock, [&] { return stop || lane.count < kLaneParts; });
                        if (stop) return;
                        slot = (lane.head + lane.count) % kLaneParts;
                    }
                    at = mine(worker, at, end, &lane.parts[slot].value);
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        lane.ends[slot] = at == end;
                        ++lane.count;
                    }
                    filled.notify_one();
                }
            }
        } catch (...) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!failed) failed = std::current_exception();
                stop = true;
            }
            filled.notify_one();
        }
    };
    // The workers are stopped and joined however the calling thread leaves.
    struct Crew {
        std::vector<std::thread> threads;
        std::mutex* mutex;
        std::vector<Lane>* lanes;
        bool* stop;
        ~Crew() {
            {
                std::lock_guard<std::mutex> lock(*mutex);
                *stop = true;
            }
            for (Lane& lane : *lanes)
                lane.room.notify_one();
            for (std::thread& t : threads)
                t.join();
        }
    } crew{{}, &mutex, &lanes, &stop};
    for (unsigned w = 0; w < workers; ++w)
        crew.threads.emplace_back(work, w);

    for (std::size_t s = 0; s < segments; ++s) {
        for (bool ends = false; !ends;) {
            Lane* lane;
            std::size_t slot;
            {
                std::unique_lock<std::mutex> lock(mutex);
                filled.wait(lock, [&] {
                    return failed || (owner[s] != kNobody && lanes[owner[s]].count > 0);
                });
                if (failed) std::rethrow_exception(failed); // the crew is joined on the way out
                lane = &lanes[owner[s]];
                slot = lane->head;
                ends = lane->ends[slot];
            }
            const bool going = take(lane->parts[slot].value);
            {
                std::lock_guard<std::mutex> lock(mutex);
                lane->head = (lane->head + 1) % kLaneParts;
                --lane->count;
                if (!going) stop = true;
            }
            lane->room.notify_one();
            if (!going) return false;
        }
    }
    return true;
}

} // namespace dgnhost
