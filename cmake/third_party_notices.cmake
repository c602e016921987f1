# vantrel_write_third_party_notices(OUTPUT)
# Writes the notice file that travels with the shipped files: the licence
# texts of the code they contain besides Vantrel's own. cJSON's comes from its
# source package (VANTREL_CJSON_DIR); the runtimes' from the Debian packages
# of the cross compilers.
set(VANTREL_MINGW_RUNTIME_COPYRIGHT "/usr/share/doc/mingw-w64-common/copyright" CACHE FILEPATH
  "Copyright file of the mingw-w64 runtime (Debian's mingw-w64-common)")
set(VANTREL_GCC_RUNTIME_COPYRIGHT "/usr/share/doc/gcc-mingw-w64-base/copyright" CACHE FILEPATH
  "Copyright file of GCC's runtime libraries for mingw-w64 (Debian's gcc-mingw-w64-base)")

function(vantrel_write_third_party_notices output)
  foreach(file "${VANTREL_CJSON_DIR}/LICENSE" "${VANTREL_MINGW_RUNTIME_COPYRIGHT}" "${VANTREL_GCC_RUNTIME_COPYRIGHT}")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${file} not found: the shipped files' notices need it (run scripts/setup.sh)")
    endif()
  endforeach()
  file(STRINGS "${VANTREL_CJSON_DIR}/cJSON.h" cjson_version_lines REGEX "^#define CJSON_VERSION_(MAJOR|MINOR|PATCH) ")
  string(REGEX REPLACE "[^;]*CJSON_VERSION_[A-Z]+ ([0-9]+)" "\\1" cjson_version "${cjson_version_lines}")
  string(REPLACE ";" "." cjson_version "${cjson_version}")
  file(READ "${VANTREL_CJSON_DIR}/LICENSE" cjson_license)
  file(READ "${VANTREL_MINGW_RUNTIME_COPYRIGHT}" mingw_copyright)
  file(READ "${VANTREL_GCC_RUNTIME_COPYRIGHT}" gcc_copyright)
  set(rule "================================================================================")
  file(WRITE "${output}"
"Third-party notices for Vantrel.dll and vantrel-query.exe

Vantrel.dll contains cJSON ${cjson_version}, a JSON parser by Dave Gamble and the
cJSON contributors, under the MIT licence below. Both files are linked
statically with the mingw-w64 runtime and with GCC's runtime libraries (libgcc,
libstdc++); their copyright and licence texts, as Debian's packages of them
give them, follow the cJSON licence.

${rule}
cJSON ${cjson_version}
${rule}

${cjson_license}
${rule}
The mingw-w64 runtime (Debian package mingw-w64-common)
${rule}

${mingw_copyright}
${rule}
GCC's runtime libraries for mingw-w64 (Debian package gcc-mingw-w64-base)
${rule}

${gcc_copyright}")
endfunction()
