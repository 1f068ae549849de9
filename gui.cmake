# The window program: wxWidgets 3.2 on top of tovlin_core.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS html adv core base)
include(${wxWidgets_USE_FILE})

add_library(tovlin_gui STATIC platform/wx_text.cpp)
target_link_libraries(tovlin_gui PUBLIC tovlin_core ${wxWidgets_LIBRARIES})
target_include_directories(tovlin_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
target_compile_definitions(tovlin_gui PUBLIC wxNO_IMPLICIT_WXSTRING_ENCODING)

# Each area lists its own window sources.
include(progress/progress_ui.cmake OPTIONAL)
include(app/app_ui.cmake OPTIONAL)
