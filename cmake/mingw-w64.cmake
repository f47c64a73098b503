# Cross build of the 64-bit Windows DLL with MinGW-w64 (POSIX threads), run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAMLO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAMLO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAMLO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TAMLO_MINGW_TRIPLE}-windres)

# The static libjpeg/libpng that scripts/mingw-deps.sh cross-builds live outside the repository.
if(NOT TAMLO_MINGW_PREFIX)
    if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
        set(TAMLO_MINGW_PREFIX "$ENV{XDG_CACHE_HOME}/tamlo-mingw")
    else()
        set(TAMLO_MINGW_PREFIX "$ENV{HOME}/.cache/tamlo-mingw")
    endif()
endif()
set(TAMLO_MINGW_PREFIX "${TAMLO_MINGW_PREFIX}" CACHE PATH "Prefix of the cross-built image libraries")

# Target headers and libraries only; programs from the build machine; packages from both,
# so that the build machine's JUCE configuration is found.
set(CMAKE_FIND_ROOT_PATH /usr/${TAMLO_MINGW_TRIPLE} ${TAMLO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# The build machine's multiarch folder, which a Windows target does not search by itself.
list(APPEND CMAKE_PREFIX_PATH /usr/lib/x86_64-linux-gnu/cmake)

# The DLL and the test programs carry their runtime, so they import only system DLLs.
set(TAMLO_MINGW_STATIC "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${TAMLO_MINGW_STATIC}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${TAMLO_MINGW_STATIC}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${TAMLO_MINGW_STATIC}")

# ctest runs the Windows programs under Wine's 64-bit loader.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
