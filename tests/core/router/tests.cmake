tallyvane_add_test(tst_app_router SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_router.cpp LABELS shell integrity)
tallyvane_add_test(tst_screen_closing_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_screen_closing_window.cpp
                   LABELS integrity shell XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
tallyvane_add_test(tst_router_renewal SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_router_renewal.cpp LABELS shell security)
