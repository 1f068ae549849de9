# Window tests of the dictionary editor dialog and the dictionary command.
target_sources(gui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/dictionary_dlg_test.cpp)
add_gui_test(dict_dialog "DictionaryDialog.*")
add_gui_test(dict_command "DictionaryCommand.*")
