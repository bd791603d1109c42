tallyvane_add_test(tst_app_router SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_router.cpp LABELS shell)
