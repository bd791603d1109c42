# What customers owe: the ageing rules as tables, in UTC and in a zone east of UTC (a due day
# picked at local midnight travels as the UTC evening before).
tallyvane_add_test(tst_receivables SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_receivables.cpp LABELS clients payments)
set_property(TEST tst_receivables APPEND PROPERTY ENVIRONMENT "TZ=UTC")
add_test(NAME tst_receivables_riyadh COMMAND tst_receivables)
set_tests_properties(tst_receivables_riyadh PROPERTIES LABELS "clients;payments" TIMEOUT 60
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Asia/Riyadh")
