# After the test program: the file its zlib stream wrote passes the gzip tool's test,
# and the tool decompresses it to the input the program wrote beside it.
#   cmake -DFOLDER=<folder> -P CheckGzipTool.cmake
set(packed ${FOLDER}written.txt.gz)
set(input ${FOLDER}written.txt)
foreach(file ${packed} ${input})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "the test program left no ${file}")
    endif()
endforeach()
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -t ${packed} RESULT_VARIABLE tested ERROR_VARIABLE said)
if(NOT tested EQUAL 0)
    message(FATAL_ERROR "gzip -t ${packed}: ${tested} ${said}")
endif()
execute_process(COMMAND ${GZIP} -dc ${packed} OUTPUT_FILE ${FOLDER}decompressed.txt
                RESULT_VARIABLE unpacked ERROR_VARIABLE said)
if(NOT unpacked EQUAL 0)
    message(FATAL_ERROR "gzip -dc ${packed}: ${unpacked} ${said}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FOLDER}decompressed.txt ${input}
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
    message(FATAL_ERROR "gzip -dc ${packed} is not ${input}")
endif()
file(SIZE ${input} bytes)
message(STATUS "gzip -t and gzip -dc agree on ${bytes} bytes")
