tallyvane_add_test(tst_invoice_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_records.cpp LABELS invoices)
tallyvane_add_test(tst_invoices_read_path SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoices_read_path.cpp
                   LABELS invoices)
tallyvane_add_test(tst_invoices_remote SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoices_remote.cpp LABELS invoices
                   DEVSERVER LIBS tallyvane_devserver_testsupport)
tallyvane_add_test(tst_invoices_list_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoices_list_page.cpp
                   LABELS invoices XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
tallyvane_add_test(tst_invoice_editor SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_editor.cpp
                   LABELS invoice-editor integrity DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
# The same test in a zone east of UTC: a day picked at local midnight travels as the previous UTC
# evening and is still shown as the day picked.
add_test(NAME tst_invoice_editor_riyadh COMMAND tst_invoice_editor localMidnightEastOfUtc datesShowTheLocalDay)
set_tests_properties(tst_invoice_editor_riyadh PROPERTIES LABELS "invoice-editor" TIMEOUT 60
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Asia/Riyadh")
tallyvane_add_test(tst_invoice_editor_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_editor_window.cpp
                   LABELS invoice-editor XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
# The invoices tab's filter bar in a window against the development back end.
tallyvane_add_test(tst_invoice_filters_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_filters_window.cpp
                   LABELS desktop invoices payments items XVFB DEVSERVER LIBS tallyvane_devserver_testsupport)
tallyvane_add_test(tst_invoice_counter SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_counter.cpp
                   LABELS desktop invoice-editor)
tallyvane_add_test(tst_invoice_counter_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_counter_window.cpp
                   LABELS desktop invoice-editor XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
tallyvane_add_test(tst_invoice_counter_offline SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_counter_offline.cpp
                   LABELS invoice-editor offline DEVSERVER LIBS tallyvane_devserver_testsupport)
