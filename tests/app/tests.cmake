tallyvane_add_test(tst_app_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_window.cpp LABELS shell ui XVFB)
tallyvane_add_test(tst_platform_services SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_platform_services.cpp LABELS shell)
