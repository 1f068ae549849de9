# Window tests of the list control with type-ahead and title tips.
target_sources(gui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/list_cells_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/title_tip_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/type_ahead_list_ctrl_test.cpp
)
add_gui_test(controls_list_cells "ListCells.*:NumberColumn.*:FilledCell.*")
add_gui_test(controls_title_tip "TitleTipList.*")
add_gui_test(controls_type_ahead "TypeAheadList.*")
