tallyvane_add_test(tst_api_service_helpers SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_api_service_helpers.cpp LABELS api)
tallyvane_add_test(tst_api_service SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_api_service.cpp LABELS api DEVSERVER
                   LIBS tallyvane_devserver_testsupport TIMEOUT 300)

tallyvane_add_test(tst_database_service SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_database_service.cpp LABELS storage)
tallyvane_add_test(tst_kept_lists SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_kept_lists.cpp LABELS storage offline)

# A child process the crash test kills at random moments.
qt_add_executable(storage_helper ${CMAKE_CURRENT_LIST_DIR}/storage_helper.cpp)
target_link_libraries(storage_helper PRIVATE tallyvane_testsupport)
set_target_properties(storage_helper PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
tallyvane_add_test(tst_storage_crash SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_storage_crash.cpp LABELS storage sync
                   DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 300)
target_compile_definitions(tst_storage_crash PRIVATE STORAGE_HELPER="$<TARGET_FILE:storage_helper>")
add_dependencies(tst_storage_crash storage_helper)
tallyvane_add_test(tst_sync_service SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sync_service.cpp LABELS sync DEVSERVER
                   LIBS tallyvane_devserver_testsupport TIMEOUT 300)
tallyvane_add_test(tst_api_bounds SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_api_bounds.cpp LABELS security faults api
                   TIMEOUT 300)
tallyvane_add_test(tst_sync_batches SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sync_batches.cpp LABELS sync DEVSERVER
                   LIBS tallyvane_devserver_testsupport TIMEOUT 900)
# Every failure the user can meet, through the user's own actions, in one table.
tallyvane_add_test(tst_fault_matrix SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_fault_matrix.cpp LABELS faults security
                   DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 180)
# The queue never undoes a later change, marks only what was sent, keeps to its own books.
tallyvane_add_test(tst_queue_integrity SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_queue_integrity.cpp
                   LABELS integrity sync DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 120)
# No record made twice: one POST however the connection ends, and what the editors say then.
tallyvane_add_test(tst_write_once SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_write_once.cpp LABELS integrity api
                   DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 120)
# A create sent again under its idempotency key (POST or sync) makes one record.
tallyvane_add_test(tst_idempotency_key SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_idempotency_key.cpp LABELS offline
                   integrity api DEVSERVER LIBS tallyvane_devserver_testsupport TIMEOUT 120)
# A record made here is changed here only until a sync batch has carried its create.
tallyvane_add_test(tst_unsent_changes SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_unsent_changes.cpp
                   LABELS storage offline integrity)
