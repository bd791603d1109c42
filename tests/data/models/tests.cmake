tallyvane_add_test(tst_desktop_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_desktop_records.cpp LABELS customers items)
tallyvane_add_test(tst_journal_client_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_journal_client_records.cpp LABELS journal clients)
