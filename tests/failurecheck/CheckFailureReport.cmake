# Runs the deliberately failing test program and checks that it reported both
# failing tests in full, ran the passing one and ended with exit code 1.
#   cmake -DWINE_RUN=<wine-run.sh> -DPREFIX=<prefix> -DPROGRAM=<exe> -P CheckFailureReport.cmake
execute_process(COMMAND ${WINE_RUN} ${PREFIX} ${PROGRAM}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(text "${out}${err}")
message("${text}")
set(problems "")
if(NOT rc STREQUAL "1")
    string(APPEND problems "exit code ${rc}, expected 1\n")
endif()
foreach(expected
        "Expected equality of these values"
        "deliberate failure"
        "  4\n"
        "Unknown C++ exception thrown in the test body"
        "[  FAILED  ] FailureReport.FailedExpectation"
        "[  FAILED  ] FailureReport.EscapedException"
        "[       OK ] FailureReport.RaisedExceptionAfterFailures"
        "[       OK ] FailureReport.WorkerAfterFailures"
        "[  PASSED  ] 2 tests."
        "2 FAILED TESTS")
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
        string(APPEND problems "missing from the output: ${expected}\n")
    endif()
endforeach()
if(problems)
    message(FATAL_ERROR "${problems}")
endif()
