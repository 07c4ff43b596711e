// The progress bar of a load on stderr: percentage and elapsed time, redrawn in place and
// cleared at the end. It draws nothing when stderr is not a terminal or when disabled.
#pragma once

#include <chrono>
#include <string>

namespace dgnhost {

class ProgressBar {
public:
    // `label` names what is loading (the file's name).
    ProgressBar(bool enabled, std::string label);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Update(long percent);
    // Removes the bar from the terminal line.
    void Clear();

private:
    bool enabled_;
    bool shown_ = false;
    long lastPercent_ = -1;
    std::string label_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

} // namespace dgnhost
