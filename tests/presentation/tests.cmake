tallyvane_add_test(tst_main_screen_navigation SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_main_screen_navigation.cpp
                   LABELS shell)
