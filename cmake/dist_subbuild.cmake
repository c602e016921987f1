# Builds the shipped files (Vantrel.dll, vantrel-query.exe) into this tree's
# dist folder through a tree of their own: the same sources and toolchain,
# with the win32 thread model (cmake/mingw-win32-threads.cmake) and no tests.
# This tree keeps the posix model, which GoogleTest's std::mutex needs.
if(NOT VANTREL_MINGW_TRIPLE)
  message(FATAL_ERROR "The toolchain file ${CMAKE_TOOLCHAIN_FILE} sets no VANTREL_MINGW_TRIPLE")
endif()
# A relative toolchain path names a file in the build tree or else the source tree.
get_filename_component(vantrel_toolchain "${CMAKE_TOOLCHAIN_FILE}" ABSOLUTE BASE_DIR "${CMAKE_BINARY_DIR}")
if(NOT EXISTS "${vantrel_toolchain}")
  get_filename_component(vantrel_toolchain "${CMAKE_TOOLCHAIN_FILE}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
endif()
# Quiet as this tree is: no "Built target" lines when CMAKE_TARGET_MESSAGES is off.
set(vantrel_dist_messages "")
if(DEFINED CMAKE_TARGET_MESSAGES)
  set(vantrel_dist_messages "-DCMAKE_TARGET_MESSAGES=${CMAKE_TARGET_MESSAGES}")
endif()
include(ExternalProject)
ExternalProject_Add(vantrel_dist
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${CMAKE_BINARY_DIR}/dist-win32-threads"
  CMAKE_ARGS
    "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-win32-threads.cmake"
    "-DVANTREL_TOOLCHAIN=${vantrel_toolchain}"
    "-DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}"
    "-DVANTREL_CJSON_DIR=${VANTREL_CJSON_DIR}"
    "-DVANTREL_DIST_DIR=${VANTREL_DIST_DIR}"
    -DVANTREL_DIST_SUBBUILD=OFF
    -DVANTREL_BUILD_TESTS=OFF
    ${vantrel_dist_messages}
  INSTALL_COMMAND ""
  # The sub-build's own make decides what is out of date.
  BUILD_ALWAYS TRUE
  BUILD_BYPRODUCTS "${VANTREL_DIST_DIR}/Vantrel.dll" "${VANTREL_DIST_DIR}/vantrel-query.exe"
    "${CMAKE_BINARY_DIR}/dist-win32-threads/baseline/Vantrel.dll")
# `cmake --install` of this tree installs the shipped files: the sub-build's
# install rules (cmake/VantrelPackaging.cmake), at this install's prefix.
install(SCRIPT "${CMAKE_BINARY_DIR}/dist-win32-threads/cmake_install.cmake")
# Without --prefix, into the build tree: CMake's defaults (/usr/local, or
# "C:/Program Files (x86)/Vantrel", a relative folder on Linux) are no place
# for Windows files on the build machine.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT OR CMAKE_INSTALL_PREFIX STREQUAL "/usr/local"
   OR CMAKE_INSTALL_PREFIX MATCHES "^[A-Za-z]:/")
  set(CMAKE_INSTALL_PREFIX "${CMAKE_BINARY_DIR}/install" CACHE PATH "Install folder of the shipped files" FORCE)
endif()
