# Assembles the report viewer into one self-contained page: the markup and
# style of the template with every module of viewer/src/ inside one script,
# and the page's content policy allowing that one script and that one style
# by their sha256 hashes.
#   cmake -DTEMPLATE=viewer/page.html -DMODULE_DIR=viewer/src -DOUTPUT=page.html -P assemble_viewer.cmake
# Each module is a CommonJS file (require("./name.js"), module.exports), as
# Node.js loads it for the unit tests; the page's loader runs ./main.js.

# The base64 text of the bytes a hex string spells (CSP hashes are base64).
function(hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" digits)
  set(text "")
  set(at 0)
  while(at LESS digits)
    math(EXPR left "${digits} - ${at}")
    if(left GREATER_EQUAL 6)
      set(take 6)
    else()
      set(take ${left})
    endif()
    string(SUBSTRING "${hex}" ${at} ${take} group)
    math(EXPR pad "(6 - ${take}) * 4")
    math(EXPR n "(0x${group}) << ${pad}")
    math(EXPR chars "${take} / 2 + 1")
    foreach(shift 18 12 6 0)
      if(chars GREATER 0)
        math(EXPR index "(${n} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 c)
        string(APPEND text "${c}")
        math(EXPR chars "${chars} - 1")
      else()
        string(APPEND text "=")
      endif()
    endforeach()
    math(EXPR at "${at} + ${take}")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The sha256 source expression of the text between `open` and the next `close`.
function(element_hash page open close out)
  string(FIND "${page}" "${open}" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} has no ${open}")
  endif()
  string(LENGTH "${open}" open_length)
  math(EXPR start "${start} + ${open_length}")
  string(SUBSTRING "${page}" ${start} -1 rest)
  string(FIND "${rest}" "${close}" length)
  if(length EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} has no ${close} after ${open}")
  endif()
  string(SUBSTRING "${rest}" 0 ${length} body)
  string(SHA256 digest "${body}")
  hex_to_base64("${digest}" base64)
  set(${out} "${base64}" PARENT_SCOPE)
endfunction()

file(READ "${TEMPLATE}" page)
file(GLOB modules "${MODULE_DIR}/*.js")
list(SORT modules)
set(script "(function () {\n  \"use strict\";\n  var modules = Object.create(null), loaded = Object.create(null);\n")
string(APPEND script "  function require(name) {\n"
  "    if (loaded[name]) return loaded[name].exports;\n"
  "    if (!modules[name]) throw new Error(\"no module \" + name);\n"
  "    var module = loaded[name] = { exports: {} };\n"
  "    modules[name](module, module.exports, require);\n"
  "    return module.exports;\n  }\n")
foreach(path IN LISTS modules)
  get_filename_component(name "${path}" NAME)
  file(READ "${path}" text)
  # Inside the page's script element nothing may end the element or open a comment.
  string(TOLOWER "${text}" lower)
  string(FIND "${lower}" "</script" closes)
  string(FIND "${lower}" "<!--" comments)
  if(NOT closes EQUAL -1 OR NOT comments EQUAL -1)
    message(FATAL_ERROR "${path} holds \"</script\" or \"<!--\": write it as \"<\\/script\" in a string")
  endif()
  # The hash marks are filled in after the script is hashed: one inside a
  # module would change the script its hash was taken of.
  foreach(mark "@SCRIPT_HASH@" "@STYLE_HASH@")
    string(FIND "${text}" "${mark}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "${path} holds ${mark}, which the page's own mark would replace: split it in a string")
    endif()
  endforeach()
  string(APPEND script "  modules[\"./${name}\"] = function (module, exports, require) {\n${text}};\n")
endforeach()
string(APPEND script "  require(\"./main.js\");\n})();")

foreach(mark "@SCRIPT@" "@SCRIPT_HASH@" "@STYLE_HASH@")
  string(FIND "${page}" "${mark}" first)
  string(FIND "${page}" "${mark}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "${TEMPLATE} must hold ${mark} once")
  endif()
endforeach()
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
element_hash("${page}" "<script>" "</script>" script_hash)
element_hash("${page}" "<style>" "</style>" style_hash)
string(REPLACE "@SCRIPT_HASH@" "${script_hash}" page "${page}")
string(REPLACE "@STYLE_HASH@" "${style_hash}" page "${page}")
file(WRITE "${OUTPUT}.part" "${page}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
