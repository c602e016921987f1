# What both cross toolchains share: Debian's mingw-w64 compilers of
# VANTREL_MINGW_TRIPLE, posix thread model (GoogleTest needs std::mutex, which
# the win32 model lacks), and Wine to run every test binary in the build
# tree's own prefix. The including file sets the triple, the processor and
# the oldest Windows the files load on (VANTREL_NTDDI_VERSION, 0xMMmmSS00:
# version MM.mm, service pack SS), the one place a build says it: the
# compile settings (vantrel_settings) and the import check take it from here.
if(NOT VANTREL_NTDDI_VERSION MATCHES "^0x0[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$")
  message(FATAL_ERROR "The toolchain file sets no VANTREL_NTDDI_VERSION (0xMMmmSS00)")
endif()
# _WIN32_WINNT and WINVER are the version part (0xMMmm).
string(SUBSTRING "${VANTREL_NTDDI_VERSION}" 0 6 VANTREL_WIN32_WINNT)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${VANTREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTREL_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VANTREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
