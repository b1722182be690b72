# A walk through the editor whose third check cannot hold must stop at that step with its
# name and a non-zero exit and leave the copy as the sample; then the scripted walk, its
# comparison and the reopening run (tools/quillmark-walk.sh) must pass, leaving their
# pictures in the build's screenshots folder.
#   cmake -DTOP=<source folder> -DBUILD=<build folder> -P CheckQuillmarkWalk.cmake
set(problems "")

execute_process(COMMAND ${TOP}/tools/quillmark-walk.sh ${BUILD} --impossible-check 3
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(rc EQUAL 0)
    string(APPEND problems "the walk with a check that cannot hold ended with 0\n")
endif()
string(FIND "${out}" "walk failed at step 03 string-typed: the walk's own test" at)
if(at EQUAL -1)
    string(APPEND problems "the failing walk did not name its step\n")
endif()
file(SHA256 ${BUILD}/quillmark-walk/QuillmarkSample.rsr left)
file(SHA256 ${TOP}/samples/QuillmarkSample.rsr sample)
if(NOT left STREQUAL sample)
    string(APPEND problems "the failing walk did not leave the copy as the sample\n")
endif()

execute_process(COMMAND ${TOP}/tools/quillmark-walk.sh ${BUILD}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
    string(APPEND problems "the walk ended with ${rc}\n")
endif()
foreach(line "step 10 save: passed" "step 11 quit: passed" "saved file as expected"
             "step 12 reopened: passed")
    string(FIND "${out}" "${line}" at)
    if(at EQUAL -1)
        string(APPEND problems "the walk did not print \"${line}\"\n")
    endif()
endforeach()
foreach(n 01-resource-list 02-string-editor 03-string-typed 04-menu-editor
          05-menu-item-typed 06-visual-editor 07-label-dragged 08-undo 09-redo 10-save
          11-quit 12-reopened)
    if(NOT EXISTS ${BUILD}/screenshots/quillmark-walk-${n}.bmp)
        string(APPEND problems "no picture quillmark-walk-${n}.bmp\n")
    endif()
endforeach()

if(problems)
    message(FATAL_ERROR "${problems}")
endif()
