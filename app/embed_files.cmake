# Writes the bytes of files as C arrays, one per file, named after the file
# ("toolbar.png" becomes toolbar_png).
#   cmake -DOUTPUT=out.inc -DINPUTS=a.png,b.png -P embed_files.cmake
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
