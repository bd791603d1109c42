tallyvane_add_test(tst_test_data_loader SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_test_data_loader.cpp LABELS customers items)
tallyvane_add_test(tst_test_data_loader_backend SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_test_data_loader_backend.cpp
                   LABELS customers items DEVSERVER LIBS tallyvane_devserver_testsupport)
