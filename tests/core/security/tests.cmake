tallyvane_add_test(tst_secure_storage_keychain SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_secure_storage_keychain.cpp
                   LABELS security)
tallyvane_add_test(tst_session_event_controller SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_session_event_controller.cpp
                   LABELS security shell)
tallyvane_add_test(tst_jwt_helper SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_jwt_helper.cpp LABELS api security)
tallyvane_add_test(tst_session_recovery SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_session_recovery.cpp
                   LABELS security auth DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
tallyvane_add_test(tst_session_integrity SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_session_integrity.cpp
                   LABELS integrity security auth DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
