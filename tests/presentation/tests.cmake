tallyvane_add_test(tst_main_screen_navigation SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_main_screen_navigation.cpp
                   LABELS shell)
tallyvane_add_test(tst_shared_views_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_shared_views_window.cpp
                   LABELS l10n theme XVFB)
tallyvane_add_test(tst_date_picker_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_date_picker_dialog.cpp
                   LABELS invoice-editor XVFB)
tallyvane_add_test(tst_keyboard_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_keyboard_window.cpp
                   LABELS desktop ui XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 600)
tallyvane_add_test(tst_list_paging SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_list_paging.cpp
                   LABELS paging DEVSERVER LIBS tallyvane_devserver_testsupport)
tallyvane_add_test(tst_list_paging_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_list_paging_window.cpp
                   LABELS paging XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
tallyvane_add_test(tst_accessible_actions SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_accessible_actions.cpp
                   LABELS a11y ui XVFB)
tallyvane_add_test(tst_bundled_fonts SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_bundled_fonts.cpp
                   LABELS l10n perf)
tallyvane_add_test(tst_damaged_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_damaged_store.cpp
                   LABELS storage security DEVSERVER LIBS tallyvane_devserver_testsupport)
tallyvane_add_test(tst_paged_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_paged_list.cpp
                   LABELS ui paging)
# The details screens' states over their one base: load, failed load, delete and its queue entry.
tallyvane_add_test(tst_record_screen_states SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_record_screen_states.cpp
                   LABELS ui DEVSERVER LIBS tallyvane_devserver_testsupport)
tallyvane_add_test(tst_editor_states SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_editor_states.cpp
                   LABELS ui DEVSERVER LIBS tallyvane_devserver_testsupport)
# Reading and staying signed in while the back end cannot be reached; the connection chip.
tallyvane_add_test(tst_offline SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_offline.cpp
                   LABELS offline DEVSERVER LIBS tallyvane_devserver_testsupport)
tallyvane_add_test(tst_offline_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_offline_window.cpp
                   LABELS offline ui XVFB DEVSERVER LIBS tallyvane_devserver_testsupport)
tallyvane_add_test(tst_renderer_look SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_renderer_look.cpp
                   LABELS ui XVFB DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
# Invoices and payments saved while the back end cannot be reached: kept here, then sent once.
tallyvane_add_test(tst_offline_save SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_offline_save.cpp LABELS offline sync
                   DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 120)
# Kept rows shown at once, with the records not sent yet; the editors' choices offline.
tallyvane_add_test(tst_offline_lists SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_offline_lists.cpp
                   LABELS offline DEVSERVER LIBS tallyvane_devserver_testsupport)
tallyvane_add_test(tst_offline_tag_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_offline_tag_window.cpp
                   LABELS offline ui XVFB DEVSERVER LIBS tallyvane_devserver_testsupport)
# The lists' filter rules: status, type, days, stock and the folded search, combined.
tallyvane_add_test(tst_list_filters SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_list_filters.cpp
                   LABELS desktop invoices payments items customers)
# The offline fault matrix: a child typing and syncing records, killed at random, against a
# back end in every kind of bad weather; each record ends at the back end once.
qt_add_executable(offline_driver ${CMAKE_CURRENT_LIST_DIR}/offline_driver.cpp)
target_link_libraries(offline_driver PRIVATE tallyvane_testsupport tallyvane_devserver_testsupport)
set_target_properties(offline_driver PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
tallyvane_add_test(tst_offline_matrix SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_offline_matrix.cpp
                   LABELS offline faults DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 240)
target_compile_definitions(tst_offline_matrix PRIVATE OFFLINE_DRIVER="$<TARGET_FILE:offline_driver>")
add_dependencies(tst_offline_matrix offline_driver)
# A record made here whose create a sync carried (its answer lost) changes only at the back end.
tallyvane_add_test(tst_unsent_carried SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_unsent_carried.cpp
                   LABELS offline integrity DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 120)
