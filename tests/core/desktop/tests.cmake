tallyvane_add_test(tst_renderer_choice SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_renderer_choice.cpp
                   LABELS desktop)
