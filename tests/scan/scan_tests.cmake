# Window tests of File > Open: the scan in the main window.
target_sources(gui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tovlin_doc_scan_test.cpp)
add_gui_test(scan_command "ScanCommand.*")
