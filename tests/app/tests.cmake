tallyvane_add_test(tst_app_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_window.cpp LABELS shell ui XVFB)
tallyvane_add_test(tst_platform_services SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_platform_services.cpp LABELS shell)
tallyvane_add_test(tst_startup_checks SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_startup_checks.cpp LABELS perf XVFB)
qt_add_resources(tst_startup_checks "uncached_probe" PREFIX "/perf" BASE "${CMAKE_CURRENT_LIST_DIR}"
                 FILES "${CMAKE_CURRENT_LIST_DIR}/UncachedProbe.qml")
tallyvane_add_test(tst_private_paths SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_private_paths.cpp LABELS security shell)
# A start with entries left in the queue sends them at once.
tallyvane_add_test(tst_start_sync SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_start_sync.cpp LABELS offline sync shell
                   DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 120)
tallyvane_add_test(tst_transient_backlog SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_transient_backlog.cpp LABELS shell ui XVFB)
