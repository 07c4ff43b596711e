/*
 * Each Update rewrites one stderr line in place, with the time elapsed since construction. Clear
 * erases that line, and the destructor calls it, so the bar goes when the object does.
 */
#include "progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace dgnhost {
namespace {

constexpr int kBarCells = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

} // namespace

ProgressBar::ProgressBar(bool enabled, std::string label)
    : enabled_(enabled && ::isatty(STDERR_FILENO) == 1), label_(std::move(label)),
      start_(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() {
    Clear();
}

void ProgressBar::Update(long percent) {
    if (!enabled_) return;
    percent = std::clamp(percent, 0L, 100L);
    const auto now = std::chrono::steady_clock::now();
    // A repeated percentage is redrawn only after 200 ms, which keeps the clock moving; a changed
    // one is drawn at once. The initial -1 lies outside the clamped range, so the first call
    // draws.
    if (percent == lastPercent_ && now - lastDraw_ < kRedrawInterval) return;
    lastPercent_ = percent;
    lastDraw_ = now;
    const long seconds =
        static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(now - start_).count());
    char bar[kBarCells + 1];
    // Rounds down: 50 fills 15 cells and 99 fills 29, so the bar is full only at 100.
    const long filled = percent * kBarCells / 100;
    for (int i = 0; i < kBarCells; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kBarCells] = '\0';
    std::fprintf(stderr, "\r%s [%s] %3ld%%  %ld:%02ld", label_.c_str(), bar, percent, seconds / 60,
                 seconds % 60);
    std::fflush(stderr);
    shown_ = true;
}

void ProgressBar::Clear() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

} // namespace dgnhost
