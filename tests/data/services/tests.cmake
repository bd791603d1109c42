tallyvane_add_test(tst_api_service_helpers SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_api_service_helpers.cpp LABELS api)
tallyvane_add_test(tst_api_service SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_api_service.cpp LABELS api DEVSERVER
                   LIBS tallyvane_devserver_testsupport TIMEOUT 300)
