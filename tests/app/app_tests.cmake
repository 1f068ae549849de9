# Window tests of the program shell, the document, the error list and the
# help book.
target_sources(gui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/export_drop_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_book_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_frame_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tovlin_doc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tovlin_view_test.cpp
)
target_compile_definitions(gui_tests PRIVATE TOVLIN_HELP_BOOK="${TOVLIN_HELP_BOOK}"
  TOVLIN_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
add_dependencies(gui_tests tovlin_help)

add_gui_test(app_shell "AppShell.*")
add_gui_test(app_doc "AppDoc.*")
add_gui_test(app_view "AppView.*")
add_gui_test(app_help_book "AppHelpBook.*")
add_gui_test(app_drop "AppDrop.*")

# The windows at the screen's DPI, here at the display's. On Windows also in
# a program of their own that declares per-monitor DPI awareness in its
# manifest, as tovlin.exe does, which scripts/test-windows.sh runs at 192 DPI.
target_sources(gui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/high_dpi_test.cpp)
add_gui_test(app_high_dpi "HighDpi.*")
if(WIN32)
  add_executable(gui_dpi_tests ${PROJECT_SOURCE_DIR}/tests/gui/gui_test_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/high_dpi_test.cpp ${PROJECT_SOURCE_DIR}/res/tovlin.rc)
  target_link_libraries(gui_dpi_tests PRIVATE tovlin_event_loop_app tovlin_gui GTest::gtest)
  target_include_directories(gui_dpi_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(gui_dpi_tests PRIVATE TOVLIN_HELP_BOOK="${TOVLIN_HELP_BOOK}")
  add_dependencies(gui_dpi_tests tovlin_help)
endif()
# Stock texts under the Russian locale, which scripts/lib.sh generates
# (ensure_locale ru_RU.UTF-8); without it the test fails and says so. The
# stock dialogs are GTK's here; on Windows they are the system's own and
# speak the system's language.
target_sources(gui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/app_locale_test.cpp)
if(NOT WIN32)
  add_gui_test(app_locale_ru "AppLocale.*")
  set_tests_properties(app_locale_ru PROPERTIES ENVIRONMENT "LANG=ru_RU.UTF-8;LC_ALL=ru_RU.UTF-8;LANGUAGE=")
else()
  # On Windows the help window's texts come from wx's catalogue beside the
  # test program, as beside tovlin.exe (scripts/test-windows.sh runs them
  # under LANG=ru_RU.UTF-8).
  configure_file(${TOVLIN_WX_CATALOG_RU} ${CMAKE_CURRENT_BINARY_DIR}/ru/LC_MESSAGES/wxstd-3.2.mo COPYONLY)
endif()

# The program itself, started with an export on its command line.
add_test(NAME app_command_line
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" bash ${CMAKE_CURRENT_LIST_DIR}/command_line_test.sh
    $<TARGET_FILE:tovlin>)
set_tests_properties(app_command_line PROPERTIES RUN_SERIAL TRUE TIMEOUT 60)

# The same under a window manager: the closing message of a scan that is over
# at once stands above the main window.
if(NOT WIN32)
  add_test(NAME app_window_manager
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" bash ${CMAKE_CURRENT_LIST_DIR}/window_manager_test.sh
      $<TARGET_FILE:tovlin>)
  set_tests_properties(app_window_manager PROPERTIES RUN_SERIAL TRUE TIMEOUT 120)
endif()
