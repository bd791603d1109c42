tallyvane_add_test(tst_app_theme SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_theme.cpp LABELS theme)
