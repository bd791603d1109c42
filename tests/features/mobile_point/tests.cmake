tallyvane_add_test(tst_mobile_point_state SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mobile_point_state.cpp LABELS customers items)
