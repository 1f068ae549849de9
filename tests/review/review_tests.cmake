# Window tests of the error review: the detail dialog, Save and Save As.
target_sources(gui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/show_error_dlg_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_save_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_list_scan_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/open_large_error_test.cpp
)
target_compile_definitions(gui_tests PRIVATE
  TOVLIN_EXAMPLES="${PROJECT_SOURCE_DIR}/examples"
  TOVLIN_CHECK_PROGRAM="$<TARGET_FILE:tovlin-check>")
add_dependencies(gui_tests tovlin-check)

add_gui_test(review_dialog "ShowErrorDlg.*")
add_gui_test(review_save "ReportSave.*")
add_gui_test(review_scan "ErrorListScan.*")
add_gui_test(review_open_large "OpenLargeError.*")
