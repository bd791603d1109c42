# What a client owes on the client details screen, against the development back end, in Riyadh
# time (due days are local calendar days).
tallyvane_add_test(tst_client_ageing_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_client_ageing_window.cpp
                   LABELS clients payments XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
set_property(TEST tst_client_ageing_window APPEND PROPERTY ENVIRONMENT "TZ=Asia/Riyadh")
