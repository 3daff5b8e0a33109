# Run by ctest each time it starts (tavik_discover_tests_when_run sets executable and target): one
# test for each test that the program lists now, so that tests over files found at run time, such
# as one test per corpus mail, follow the files there when the tests run.
if(NOT EXISTS "${executable}")
    add_test("${target}_NOT_BUILT" "${target}_NOT_BUILT")
    return()
endif()
execute_process(COMMAND "${executable}" --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    # Runs the listing again as a test, which then fails with the program's own words.
    add_test("${target}.ListsItsTests" "${executable}" --gtest_list_tests)
    return()
endif()
# The listing's comments (a parameter's value) are dropped before the lines become a CMake list.
string(REGEX REPLACE "  +#[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+)\\.$")
        set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ ]+)$")
        set(test "${suite}.${CMAKE_MATCH_1}")
        add_test("${test}" "${executable}" "--gtest_filter=${test}")
        set_tests_properties("${test}" PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    endif()
endforeach()
