// A temporary folder of this test process's own: CTest runs tests in parallel processes,
// and files of the same name in one shared folder would be removed under each other.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace dgntest {

inline std::string ProcessTempDir() {
    // A plain array, so the folder can still be named at exit, after strings are gone.
    static char dir[512] = "";
    if (dir[0] == '\0') {
        std::snprintf(dir, sizeof dir, "%sdgntest-%d/", ::testing::TempDir().c_str(),
                      static_cast<int>(::getpid()));
        ::mkdir(dir, 0700);
        std::atexit([] { ::rmdir(dir); }); // removed when the tests left it empty
    }
    return dir;
}

} // namespace dgntest
