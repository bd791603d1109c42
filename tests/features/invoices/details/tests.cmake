# Invoice details screen, its document and the document actions. Dates are checked as the local
# calendar day east of UTC.
tallyvane_add_test(tst_invoice_document SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_document.cpp
                   LABELS invoice-details)
set_property(TEST tst_invoice_document APPEND PROPERTY ENVIRONMENT "TZ=Asia/Riyadh")
tallyvane_add_test(tst_invoice_details_state SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_details_state.cpp
                   LABELS invoice-details DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
set_property(TEST tst_invoice_details_state APPEND PROPERTY ENVIRONMENT "TZ=Asia/Riyadh")
tallyvane_add_test(tst_invoice_details_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_details_window.cpp
                   LABELS invoice-details XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
set_property(TEST tst_invoice_details_window APPEND PROPERTY ENVIRONMENT "TZ=Asia/Riyadh")
tallyvane_add_test(tst_document_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_document_files.cpp
                   LABELS security invoice-details)
tallyvane_add_test(tst_invoice_life SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_life.cpp
                   LABELS invoice-details payments DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 120)
tallyvane_add_test(tst_invoice_life_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_life_window.cpp
                   LABELS invoice-details payments XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 180)
tallyvane_add_test(tst_invoice_document_languages
                   SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_document_languages.cpp LABELS invoice-details)
set_property(TEST tst_invoice_document_languages APPEND PROPERTY ENVIRONMENT "TZ=Asia/Riyadh")
tallyvane_add_test(tst_invoice_document_setting SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_document_setting.cpp
                   LABELS invoice-details settings DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
set_property(TEST tst_invoice_document_setting APPEND PROPERTY ENVIRONMENT "TZ=Asia/Riyadh")
tallyvane_add_test(tst_receipt_document SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_receipt_document.cpp
                   LABELS desktop invoice-details DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 120)
set_property(TEST tst_receipt_document APPEND PROPERTY ENVIRONMENT "TZ=Asia/Riyadh")
tallyvane_add_test(tst_receipt_print_queue SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_receipt_print_queue.cpp
                   LABELS desktop invoice-details TIMEOUT 120)
tallyvane_add_test(tst_receipt_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_receipt_window.cpp
                   LABELS desktop invoice-details XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 180)
set_property(TEST tst_receipt_window APPEND PROPERTY ENVIRONMENT "TZ=Asia/Riyadh")
