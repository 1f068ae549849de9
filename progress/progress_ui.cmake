# The progress dialog, its percent bar and the memory drawing context.
target_sources(tovlin_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/mem_dc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_progress_ctrl.cpp
)

# The dialog's animation travels inside the executable as a byte array. The
# array is written again whenever the clip changes (the clip is a configure
# dependency), and only when its bytes differ, so nothing rebuilds needlessly.
set(_tovlin_anim_gif ${PROJECT_SOURCE_DIR}/res/progress_anim.gif)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_tovlin_anim_gif})
file(READ ${_tovlin_anim_gif} _tovlin_anim_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _tovlin_anim_bytes "${_tovlin_anim_hex}")
# Sixteen bytes a line (CMake expressions know no counted repeats).
string(REPEAT "0x..," 16 _tovlin_anim_line)
string(REGEX REPLACE "(${_tovlin_anim_line})" "\\1\n" _tovlin_anim_bytes "${_tovlin_anim_bytes}")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/progress/progress_anim.inc
     CONTENT "// Generated from res/progress_anim.gif; do not edit.\n${_tovlin_anim_bytes}\n"
     @ONLY)
unset(_tovlin_anim_gif)
unset(_tovlin_anim_hex)
unset(_tovlin_anim_bytes)
unset(_tovlin_anim_line)
