# The fuzz targets as tests (label `fuzz`): one test builds them with clang (scripts/fuzz
# build into <build>/fuzz), then each target runs for TALLYVANE_FUZZ_SECONDS from its seeds.
# Any crash, sanitizer report or broken invariant fails the target's test.
set(TALLYVANE_FUZZ_SECONDS 60 CACHE STRING "How long CTest fuzzes each target")
set(fuzz_env "TALLYVANE_FUZZ_DIR=${CMAKE_BINARY_DIR}/fuzz")

add_test(NAME fuzz_build COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/fuzz" build)
# The build compiles on both cores; nothing else is scheduled beside it.
set_tests_properties(fuzz_build PROPERTIES LABELS fuzz ENVIRONMENT "${fuzz_env}" TIMEOUT 900 PROCESSORS 2
                                           FIXTURES_SETUP tallyvane_fuzz_targets)

foreach(target csv jwt iso8601 records sync_queue)
    add_test(NAME fuzz_${target}
             COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/fuzz" run ${target} ${TALLYVANE_FUZZ_SECONDS})
    math(EXPR limit "${TALLYVANE_FUZZ_SECONDS} + 120")
    set_tests_properties(fuzz_${target} PROPERTIES LABELS fuzz TIMEOUT ${limit}
                         ENVIRONMENT "${fuzz_env};TALLYVANE_FUZZ_SKIP_BUILD=1"
                         FIXTURES_REQUIRED tallyvane_fuzz_targets)
endforeach()
