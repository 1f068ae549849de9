# Files embedded in the executable as C arrays of their bytes, one array per
# file, named after the file ("toolbar.png" becomes toolbar_png), written at
# build time and only when the bytes differ, so nothing rebuilds needlessly.
#
# Included, this file defines tovlin_embed_files(); run as a script, it
# writes one such file of arrays:
#   cmake -DOUTPUT=out.inc -DINPUTS=a.png,b.png -P embed_files.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  string(REPLACE "," ";" inputs "${INPUTS}")
  set(text "// Generated from res/ by embed_files.cmake; do not edit.\n")
  foreach(input IN LISTS inputs)
    get_filename_component(name "${input}" NAME)
    string(MAKE_C_IDENTIFIER "${name}" name)
    file(READ "${input}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
    string(APPEND text "const unsigned char ${name}[] = {\n    ${bytes}\n};\n")
  endforeach()
  file(WRITE "${OUTPUT}.new" "${text}")
  file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUTPUT}.new")
  return()
endif()

set(_tovlin_embed_script ${CMAKE_CURRENT_LIST_FILE})

# tovlin_embed_files(NAME OUTPUT FILE...): OUTPUT, included by a source of
# tovlin_gui, holds the arrays of the FILEs; the target NAME writes it.
function(tovlin_embed_files name output)
  string(REPLACE ";" "," inputs "${ARGN}")
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DINPUTS=${inputs} -P ${_tovlin_embed_script}
    DEPENDS ${ARGN} ${_tovlin_embed_script}
    COMMENT "Embedding ${name}")
  # The rule belongs to the calling folder while tovlin_gui is made in the
  # top one, so a target of that folder must run it before tovlin_gui
  # compiles.
  add_custom_target(${name} DEPENDS ${output})
  add_dependencies(tovlin_gui ${name})
endfunction()
