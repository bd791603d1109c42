# The test helpers themselves: the waits for a window at rest wait, and give up on what never rests.
tallyvane_add_test(tst_window_waits SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_window_waits.cpp LABELS ui XVFB)
