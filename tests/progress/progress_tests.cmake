# Window tests of the progress dialog and its percent bar.
target_sources(gui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/text_progress_ctrl_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_dlg_test.cpp
)
add_gui_test(gui_progress "TextProgress*:ProgressDlg*")
