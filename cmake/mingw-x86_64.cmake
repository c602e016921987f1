# Debian's mingw-w64 cross compiler for 64-bit x86 Windows; tests run under
# 64-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(VANTREL_MINGW_TRIPLE x86_64-w64-mingw32)
# The oldest Windows the files load on, as NTDDI_VERSION: Windows XP x64 /
# Server 2003 SP2 (64-bit Windows starts at 5.2, XP x64 and Server 2003 SP1).
set(VANTREL_NTDDI_VERSION 0x05020200)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
