tallyvane_add_test(tst_login_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_login_rules.cpp LABELS auth)
tallyvane_add_test(tst_auth_flow SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_auth_flow.cpp LABELS auth DEVSERVER
                   LIBS tallyvane_devserver_testsupport TIMEOUT 300)
tallyvane_add_test(tst_login_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_login_window.cpp LABELS auth ui XVFB
                   DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
tallyvane_add_test(tst_secret_fields SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_secret_fields.cpp LABELS security auth
                   XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
