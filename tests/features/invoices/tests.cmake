tallyvane_add_test(tst_invoice_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_records.cpp LABELS invoices)
tallyvane_add_test(tst_invoices_read_path SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoices_read_path.cpp
                   LABELS invoices)
tallyvane_add_test(tst_invoices_remote SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoices_remote.cpp LABELS invoices
                   DEVSERVER LIBS tallyvane_devserver_testsupport)
tallyvane_add_test(tst_invoices_list_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoices_list_page.cpp
                   LABELS invoices XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
