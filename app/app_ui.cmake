# The program shell: application object, main window, document, error list,
# About box, help book, pictures; and the `tovlin` executable.

set(TOVLIN_RES ${PROJECT_SOURCE_DIR}/res)

# Pictures are embedded in the executable.
set(_tovlin_images ${TOVLIN_RES}/toolbar.png ${TOVLIN_RES}/tovlin_16.png ${TOVLIN_RES}/tovlin_32.png
  ${TOVLIN_RES}/tovlin_48.png)
set(_tovlin_images_inc ${CMAKE_CURRENT_BINARY_DIR}/app/app_images_data.inc)
string(REPLACE ";" "," _tovlin_images_arg "${_tovlin_images}")
add_custom_command(OUTPUT ${_tovlin_images_inc}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${_tovlin_images_inc} -DINPUTS=${_tovlin_images_arg}
    -P ${CMAKE_CURRENT_LIST_DIR}/embed_files.cmake
  DEPENDS ${_tovlin_images} ${CMAKE_CURRENT_LIST_DIR}/embed_files.cmake
  COMMENT "Embedding the program's pictures")

target_sources(tovlin_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/about_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_images.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_book.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_bar_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tovlin_app.cpp
  ${PROJECT_SOURCE_DIR}/scan/tovlin_doc.cpp
  ${PROJECT_SOURCE_DIR}/scan/tovlin_doc_scan.cpp
  ${PROJECT_SOURCE_DIR}/review/tovlin_view.cpp
  ${_tovlin_images_inc})
# dlsym, for the GTK menu bar item.
target_link_libraries(tovlin_gui PUBLIC ${CMAKE_DL_LIBS})

add_executable(tovlin WIN32 ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(tovlin PRIVATE tovlin_gui)
if(WIN32)
  # Icon, version information 1.1.0.1 and the common controls manifest.
  target_sources(tovlin PRIVATE ${TOVLIN_RES}/tovlin.rc)
endif()

# The help book: <executable name>.htb beside the executable, a zip of the
# project file, the contents, the index and the pages.
find_program(TOVLIN_ZIP zip REQUIRED)
file(GLOB _tovlin_help_files CONFIGURE_DEPENDS ${TOVLIN_RES}/help/*)
set(TOVLIN_HELP_BOOK ${CMAKE_CURRENT_BINARY_DIR}/tovlin.htb)
add_custom_command(OUTPUT ${TOVLIN_HELP_BOOK}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${TOVLIN_HELP_BOOK}
  COMMAND ${TOVLIN_ZIP} -q -X -j ${TOVLIN_HELP_BOOK} ${_tovlin_help_files}
  DEPENDS ${_tovlin_help_files}
  COMMENT "Packing the help book tovlin.htb")
add_custom_target(tovlin_help ALL DEPENDS ${TOVLIN_HELP_BOOK})
add_dependencies(tovlin tovlin_help)

install(TARGETS tovlin RUNTIME DESTINATION bin)
install(FILES ${TOVLIN_HELP_BOOK} DESTINATION bin)
install(FILES ${TOVLIN_RES}/tovlin.desktop DESTINATION share/applications)
foreach(_size 16 32 48)
  install(FILES ${TOVLIN_RES}/tovlin_${_size}.png DESTINATION share/icons/hicolor/${_size}x${_size}/apps
    RENAME tovlin.png)
endforeach()
