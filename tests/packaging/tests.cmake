# The installed tree and the .deb (scripts, not programs: they run the install and cpack).
foreach(check install deb)
    add_test(NAME packaging_${check}
             COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/check_${check}.sh" "${CMAKE_BINARY_DIR}" "${TALLYVANE_APP_ID}")
    set_tests_properties(packaging_${check} PROPERTIES LABELS packaging SKIP_RETURN_CODE 77 TIMEOUT 300
                                                     RESOURCE_LOCK tallyvane_install_tree)
endforeach()
