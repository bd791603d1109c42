tallyvane_add_test(tst_failures SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_failures.cpp LABELS api)
