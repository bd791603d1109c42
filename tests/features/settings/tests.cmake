tallyvane_add_test(tst_change_password SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_change_password.cpp LABELS settings
                   DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
tallyvane_add_test(tst_user_settings_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_user_settings_window.cpp
                   LABELS settings ui XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
tallyvane_add_test(tst_sync_card_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sync_card_window.cpp
                   LABELS sync settings ui XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
tallyvane_add_test(tst_document_language_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_document_language_window.cpp
                   LABELS settings invoice-details ui XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
