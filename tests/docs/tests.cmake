# The README's screenshots (scripts/screenshots writes them into docs/screenshots). A screen
# taller than the window keeps the phone-sized window whole under Xvfb.
qt_add_executable(tst_readme_screenshots ${CMAKE_CURRENT_LIST_DIR}/tst_readme_screenshots.cpp)
target_link_libraries(tst_readme_screenshots PRIVATE tallyvane_testsupport tallyvane_devserver_testsupport)
set_target_properties(tst_readme_screenshots PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
add_test(NAME tst_readme_screenshots
         COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:tst_readme_screenshots>)
set_tests_properties(tst_readme_screenshots PROPERTIES
    LABELS "packaging;screenshots" TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TALLYVANE_ARTIFACTS=${TALLYVANE_TEST_ARTIFACTS};QT_QUICK_CONTROLS_STYLE=Material;TALLYVANE_DEVSERVER=$<TARGET_FILE:tallyvane-devserver>")
