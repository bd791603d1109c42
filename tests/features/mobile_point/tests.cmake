tallyvane_add_test(tst_mobile_point_state SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mobile_point_state.cpp LABELS customers items)
tallyvane_add_test(tst_mobile_point_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mobile_point_window.cpp
                   LABELS customers items XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
