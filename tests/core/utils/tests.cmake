tallyvane_add_test(tst_iso8601 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_iso8601.cpp LABELS shell utils)
tallyvane_add_test(tst_csv_parser SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_csv_parser.cpp LABELS customers utils)
tallyvane_add_test(tst_formatters SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_formatters.cpp LABELS l10n)
tallyvane_add_test(tst_json_values SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_json_values.cpp LABELS kit utils)
