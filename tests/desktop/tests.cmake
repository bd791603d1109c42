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
