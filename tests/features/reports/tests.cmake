tallyvane_add_test(tst_report_figures SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_report_figures.cpp LABELS reports)
