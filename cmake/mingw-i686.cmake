# Debian's mingw-w64 cross compiler for 32-bit x86 Windows; tests run under
# 32-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(VANTREL_MINGW_TRIPLE i686-w64-mingw32)
# The oldest Windows the files load on, as NTDDI_VERSION: Windows XP SP3.
set(VANTREL_NTDDI_VERSION 0x05010300)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
