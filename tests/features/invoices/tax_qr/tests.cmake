# The tax QR code: its record and symbol, and the code read back from the rendered invoice page
# (pdftoppm, zbarimg). Dates are checked as the local calendar day east of UTC.
tallyvane_add_test(tst_tax_invoice_qr SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tax_invoice_qr.cpp LABELS einvoice)
tallyvane_add_test(tst_invoice_tax_qr_document SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_invoice_tax_qr_document.cpp
                   LABELS einvoice DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
set_property(TEST tst_invoice_tax_qr_document APPEND PROPERTY ENVIRONMENT "TZ=Asia/Riyadh")
