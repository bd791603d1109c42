tallyvane_add_test(tst_report_figures SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_report_figures.cpp LABELS reports)
tallyvane_add_test(tst_report_documents SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_report_documents.cpp LABELS reports)
set_property(TEST tst_report_documents APPEND PROPERTY ENVIRONMENT "TZ=Asia/Riyadh")
tallyvane_add_test(tst_reports_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_reports_window.cpp LABELS reports
                   XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
set_property(TEST tst_reports_window APPEND PROPERTY ENVIRONMENT "TZ=Asia/Riyadh")
tallyvane_add_test(tst_reports_offline SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_reports_offline.cpp
                   LABELS reports offline XVFB DEVSERVER LIBS tallyvane_devserver_testsupport)
