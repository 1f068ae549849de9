# Window tests: one binary, run under Xvfb, one CTest entry per area so that
# a failure names its area. They share the display, so they run one at a time.
find_program(XVFB_RUN xvfb-run REQUIRED)
add_executable(gui_tests gui/gui_test_main.cpp gui/smoke_test.cpp)
target_link_libraries(gui_tests PRIVATE tovlin_event_loop_app tovlin_synthetic GTest::gtest)
target_include_directories(gui_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(gui_tests PRIVATE TOVLIN_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")

# add_gui_test(NAME FILTER): the tests of gui_tests matching the gtest FILTER.
function(add_gui_test name filter)
  add_test(NAME ${name}
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:gui_tests> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE TIMEOUT 600)
endfunction()

# Fonts of a cell height; a text drawn in parts.
target_sources(gui_tests PRIVATE platform/cell_font_test.cpp platform/parted_text_test.cpp)
add_gui_test(gui_platform "CellFont.*:PartedText.*")
include(progress/progress_tests.cmake)
include(app/app_tests.cmake)
add_gui_test(gui_smoke "GuiSmoke.*")
include(scan/scan_tests.cmake)
include(review/review_tests.cmake)
include(controls/controls_tests.cmake)
include(dict/dict_tests.cmake)
