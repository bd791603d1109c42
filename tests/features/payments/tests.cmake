tallyvane_add_test(tst_payment_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_payment_records.cpp LABELS payments)
tallyvane_add_test(tst_payments_flow SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_payments_flow.cpp LABELS payments
                   integrity DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
tallyvane_add_test(tst_payments_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_payments_window.cpp LABELS payments
                   integrity XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
