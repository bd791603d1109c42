tallyvane_add_test(tst_journal_clients_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_journal_clients_window.cpp
                   LABELS journal clients XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
# Dates must show the local calendar day east of UTC.
set_property(TEST tst_journal_clients_window APPEND PROPERTY ENVIRONMENT "TZ=Asia/Riyadh")
