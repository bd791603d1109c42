# The Seller card of the settings tab (the tax QR code's seller name and VAT number).
tallyvane_add_test(tst_seller_settings_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_seller_settings_window.cpp
                   LABELS einvoice settings ui XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
