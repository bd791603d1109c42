tallyvane_add_test(tst_desktop_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_desktop_records.cpp LABELS customers items)
