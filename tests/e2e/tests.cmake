# End to end in a real window: the application binary against the development back end, driven
# only through the accessibility tree (run_e2e.py). A script, not a program, so it is declared
# here with what tallyvane_add_test gives XVFB and DEVSERVER tests, plus a private session bus of
# its own (its keyring must hold nothing of other tests).
find_program(TALLYVANE_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
add_test(NAME e2e_window
         COMMAND xvfb-run -a -s "-screen 0 1280x800x24"
                 dbus-run-session -- "${TALLYVANE_PYTHON3}" "${CMAKE_CURRENT_LIST_DIR}/run_e2e.py"
                 --app $<TARGET_FILE:tallyvane>
                 --devserver $<TARGET_FILE:tallyvane-devserver>
                 --artifacts "${TALLYVANE_TEST_ARTIFACTS}"
                 --source "${CMAKE_SOURCE_DIR}")
set_tests_properties(e2e_window PROPERTIES
                     LABELS e2e
                     TIMEOUT 240
                     ENVIRONMENT "QT_QPA_PLATFORM=xcb;TALLYVANE_ARTIFACTS=${TALLYVANE_TEST_ARTIFACTS};QT_QUICK_CONTROLS_STYLE=Material;TALLYVANE_DEVSERVER=$<TARGET_FILE:tallyvane-devserver>")
