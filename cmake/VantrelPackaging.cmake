# What `cmake --install` puts where: the shipped files of this build (the
# win32 thread model sub-build, cmake/dist_subbuild.cmake, whose install the
# build tree's own install runs), the same layout in both builds:
#   bin/                 Vantrel.dll, vantrel-query.exe
#   include/             vantrel.h
#   lib/                 Vantrel.lib, libVantrel.dll.a: the import library under
#                        the name of the existing dist folder and the one
#                        mingw's ld and CMake's mingw builds use; Vantrel.def
#   lib/cmake/Vantrel/   the CMake package (Vantrel::Vantrel)
#   lib/pkgconfig/       vantrel.pc
#   share/vantrel/       vantrel-report.html, the report viewer page
#   share/doc/vantrel/   README.md, THIRD-PARTY-NOTICES.txt
# scripts/package.sh makes the release archives of this layout.
include(CMakePackageConfigHelpers)
set(vantrel_package_dir "${CMAKE_BINARY_DIR}/package")
set(vantrel_cmake_dest lib/cmake/Vantrel)

install(TARGETS Vantrel EXPORT VantrelTargets
  RUNTIME DESTINATION bin
  ARCHIVE DESTINATION lib
  INCLUDES DESTINATION include)
install(TARGETS vantrel-query RUNTIME DESTINATION bin)
install(FILES "$<TARGET_LINKER_FILE:Vantrel>" DESTINATION lib RENAME libVantrel.dll.a)
install(FILES "${PROJECT_SOURCE_DIR}/src/Vantrel.def" DESTINATION lib)
install(FILES "${PROJECT_SOURCE_DIR}/include/vantrel.h" DESTINATION include)
install(FILES "${viewer_html}" DESTINATION share/vantrel)

# The CMake package. The version file keeps the pointer-size check (no
# ARCH_INDEPENDENT): a 64-bit consumer is refused the 32-bit package.
install(EXPORT VantrelTargets NAMESPACE Vantrel:: DESTINATION ${vantrel_cmake_dest})
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/VantrelConfig.cmake.in"
  "${vantrel_package_dir}/VantrelConfig.cmake" INSTALL_DESTINATION ${vantrel_cmake_dest})
write_basic_package_version_file("${vantrel_package_dir}/VantrelConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${vantrel_package_dir}/VantrelConfig.cmake" "${vantrel_package_dir}/VantrelConfigVersion.cmake"
  DESTINATION ${vantrel_cmake_dest})

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(vantrel_pc_build "64-bit")
else()
  set(vantrel_pc_build "32-bit")
endif()
configure_file("${PROJECT_SOURCE_DIR}/cmake/vantrel.pc.in" "${vantrel_package_dir}/vantrel.pc" @ONLY)
install(FILES "${vantrel_package_dir}/vantrel.pc" DESTINATION lib/pkgconfig)

# The licences of what the shipped files contain: cJSON (MIT, whose notice
# must travel with the DLL) and the runtimes linked in statically (mingw-w64's
# and GCC's), from the Debian packages the build used.
include(cmake/third_party_notices.cmake)
vantrel_write_third_party_notices("${vantrel_package_dir}/THIRD-PARTY-NOTICES.txt")
# The dist folder holds everything a host ships, these notices too.
file(MAKE_DIRECTORY "${VANTREL_DIST_DIR}")
file(COPY_FILE "${vantrel_package_dir}/THIRD-PARTY-NOTICES.txt" "${VANTREL_DIST_DIR}/THIRD-PARTY-NOTICES.txt" ONLY_IF_DIFFERENT)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${vantrel_package_dir}/THIRD-PARTY-NOTICES.txt"
  DESTINATION share/doc/vantrel)
