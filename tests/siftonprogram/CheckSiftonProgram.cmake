# The real programs under Wine: the README's sample run must print exactly what
# sample-run.expected holds and write the '.dat' and '.txt' that Sample.dat.expected and
# Sample.txt.expected hold, a run with two arguments holding "*" and "?" must get
# them as typed (two arguments, not the files they match) and end as a usage error, and
# a run whose '.dat' cannot take its place must name where the error was raised from the
# project's root, with no folder of the build machine, after the warning line for the
# sample's tree that does not load.
#   cmake -DTOP=<source folder> -DBUILD=<build folder> -DWINE_RUN=<wine-run.sh>
#         -DPREFIX=<prefix> -P CheckSiftonProgram.cmake
set(problems "")

execute_process(COMMAND ${TOP}/tools/run-sample.sh ${BUILD}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
file(READ ${CMAKE_CURRENT_LIST_DIR}/sample-run.expected expected)
if(NOT rc EQUAL 0)
    string(APPEND problems "the sample run ended with ${rc}\n")
endif()
if(NOT out STREQUAL expected)
    string(APPEND problems "the sample run printed other text than sample-run.expected\n")
endif()
# Both outputs, read back, are byte for byte the pair that the in-process sample test
# rebuilds from the format's tables.
foreach(output Sample.dat Sample.txt)
    if(NOT EXISTS ${BUILD}/sample/${output})
        string(APPEND problems "${output} was not written\n")
        continue()
    endif()
    file(SHA256 ${BUILD}/sample/${output} written)
    file(SHA256 ${CMAKE_CURRENT_LIST_DIR}/${output}.expected want)
    if(NOT written STREQUAL want)
        string(APPEND problems "${output} differs from ${output}.expected\n")
    endif()
endforeach()
file(GLOB leftovers ${BUILD}/sample/*)
list(LENGTH leftovers count)
if(NOT count EQUAL 3)
    string(APPEND problems "the sample folder holds other files than the input and its two outputs: ${leftovers}\n")
endif()

# The folder holds Sample.rsr, Sample.dat and Sample.txt: expanded, the two patterns
# would give four arguments.
execute_process(COMMAND ${WINE_RUN} ${PREFIX} ${BUILD}/sifton/Sifton.exe "*.rsr" "S?mple.*"
                WORKING_DIRECTORY ${BUILD}/sample
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
string(REPLACE "\r" "" out "${out}")
string(REPLACE "\r" "" err "${err}")
if(NOT rc EQUAL 1)
    string(APPEND problems "the usage error ended with ${rc}, expected 1\n")
endif()
if(NOT out STREQUAL "Wrong number of parameters\n")
    string(APPEND problems "the usage error printed: ${out}\n")
endif()
if(NOT err STREQUAL "Sifton: usage: one resource file path expected, 2 arguments given (error 0x80010005)\n")
    string(APPEND problems "the usage error's line: ${err}\n")
endif()

# A folder stands where the '.dat' goes: the run fails midway and leaves the folder, and
# no strings file or temporary file, behind.
set(blocked ${BUILD}/sample-blocked)
file(REMOVE_RECURSE ${blocked})
file(MAKE_DIRECTORY ${blocked}/Sample.dat)
file(WRITE ${blocked}/Sample.dat/kept "kept\n")
file(COPY ${TOP}/samples/Sample.rsr DESTINATION ${blocked})
execute_process(COMMAND ${WINE_RUN} ${PREFIX} ${BUILD}/sifton/Sifton.exe Sample.rsr
                WORKING_DIRECTORY ${blocked}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
string(REPLACE "\r" "" out "${out}")
string(REPLACE "\r" "" err "${err}")
if(NOT rc EQUAL 4)
    string(APPEND problems "the blocked run ended with ${rc}, expected 4\n")
endif()
# The progress line alone on standard output; on standard error the warning for the
# sample's 'Wind' 129, which does not load, and then the failure line.
if(NOT out STREQUAL "Extracting Resources: Sample\n")
    string(APPEND problems "the blocked run printed on standard output: ${out}\n")
endif()
set(warning "Sifton: Sample\\.rsr: 'Wind' 129 did not load and is written empty \\(error 0x8001753B\\)\n")
set(where "(krcore|sifton)/[A-Za-z0-9_/]+\\.(cpp|h) line [0-9]+")
if(NOT err MATCHES "^${warning}Sifton: Sample\\.rsr: the extraction failed; the outputs are as they were \\(error 0x[0-9A-F]+, ${where}\\)\n$")
    string(APPEND problems "the blocked run's lines are not the warning and a failure line naming its source from the project's root: ${err}\n")
endif()
file(GLOB leftovers RELATIVE ${blocked} ${blocked}/*)
list(SORT leftovers)
if(NOT leftovers STREQUAL "Sample.dat;Sample.rsr" OR NOT IS_DIRECTORY ${blocked}/Sample.dat
   OR NOT EXISTS ${blocked}/Sample.dat/kept)
    string(APPEND problems "the blocked run left the folder holding: ${leftovers}\n")
endif()

if(problems)
    message(FATAL_ERROR "${problems}")
endif()
