# Window tests of the program shell, the document, the error list and the
# help book.
target_sources(gui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/help_book_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_frame_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tovlin_doc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tovlin_view_test.cpp
)
target_compile_definitions(gui_tests PRIVATE TOVLIN_HELP_BOOK="${TOVLIN_HELP_BOOK}")
add_dependencies(gui_tests tovlin_help)

add_gui_test(app_shell "AppShell.*")
add_gui_test(app_doc "AppDoc.*")
add_gui_test(app_view "AppView.*")
add_gui_test(app_help_book "AppHelpBook.*")
