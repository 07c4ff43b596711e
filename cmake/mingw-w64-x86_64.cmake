# Cross-compiles the module and its Windows programs with mingw-w64 (x86-64). The compilers
# of the posix thread model are used: those of the win32 model have no std::mutex. Every
# target links libgcc, libstdc++ and winpthreads statically, so it needs only the system's
# own DLLs.
#
#   cmake -S . -B build-mingw -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DGN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DGN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DGN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DGN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DGN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
