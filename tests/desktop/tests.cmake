tallyvane_add_test(tst_desktop_command_line SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_desktop_command_line.cpp
                   LABELS desktop)
target_compile_definitions(tst_desktop_command_line PRIVATE TALLYVANE_EXECUTABLE="$<TARGET_FILE:tallyvane>"
                           TALLYVANE_TEST_VERSION="${PROJECT_VERSION}")
add_dependencies(tst_desktop_command_line tallyvane)
tallyvane_add_test(tst_desktop_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_desktop_window.cpp
                   LABELS desktop ui XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 600)
target_compile_definitions(tst_desktop_window PRIVATE TALLYVANE_EXECUTABLE="$<TARGET_FILE:tallyvane>"
                           TALLYVANE_DESKTOP_ENTRY="${PROJECT_SOURCE_DIR}/packaging/${TALLYVANE_APP_ID}.desktop")
add_dependencies(tst_desktop_window tallyvane)
# The lists as tables on wide windows: sorting, keyboard, mirroring, naming, CSV export, pictures.
tallyvane_add_test(tst_list_tables SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_list_tables.cpp
                   LABELS desktop ui customers items invoices payments XVFB DEVSERVER
                   LIBS tallyvane_devserver_testsupport TIMEOUT 180)
# What each customer owes in the customers table: loaded only for the table, the figures of
# client details, numeric sorting, pictures.
tallyvane_add_test(tst_customers_ageing SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_customers_ageing.cpp
                   LABELS desktop clients XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 180)
