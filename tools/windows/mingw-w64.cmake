# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads, so that
# std::thread and std::mutex exist). Used for the libraries, Qt and the program alike.
# GLYPHWELL_WINDOWS_PREFIXES (a list, from the environment or the command line) names the
# folders holding the cross-built libraries; CMake looks for packages only there and in the
# mingw-w64 system folder, never in the Linux system.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)
set(CMAKE_AR ${triplet}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triplet}-ranlib CACHE FILEPATH "")

if(NOT GLYPHWELL_WINDOWS_PREFIXES AND DEFINED ENV{GLYPHWELL_WINDOWS_PREFIXES})
    set(GLYPHWELL_WINDOWS_PREFIXES "$ENV{GLYPHWELL_WINDOWS_PREFIXES}")
endif()
# try_compile projects get the same prefixes.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GLYPHWELL_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet} ${GLYPHWELL_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
