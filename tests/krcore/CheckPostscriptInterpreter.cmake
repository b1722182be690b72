# After the core test program: every PostScript fragment it left runs in the host's
# interpreter as a printer would run it, on a page of printer dots (600 per inch, y
# down, inside a gsave that the context's trailer closes), without an error and with the
# operand and dictionary stacks as deep afterwards as before and the graphics state
# restored; then the pages are checked as fragments.txt says.
#   cmake -DFOLDER=<folder/> -DSCREENSHOTS=<folder/> -P CheckPostscriptInterpreter.cmake
# fragments.txt, one line each:
#   run <name>                  <name>.ps is a fragment
#   same|differs <name> <other> the two pages are alike pixel for pixel, or not
#   covers <name> <other>       every pixel dark on the other page is as dark on this one
#   colour <name> <x> <y> <rgb> the pixel over the point (in printer dots)
#   only <name> <rgb>           the whole page is that colour
#   keep <name> <file>          rendered again at 100 per inch into SCREENSHOTS
find_program(GS gs REQUIRED)
find_program(CONVERT convert REQUIRED)
find_program(COMPARE compare REQUIRED)
if(NOT EXISTS ${FOLDER}fragments.txt)
    message(FATAL_ERROR "the test program left no ${FOLDER}fragments.txt")
endif()
file(STRINGS ${FOLDER}fragments.txt lines)

# The page of a printer: US letter, the context's unit one dot of 600 per inch. The
# stacks' depths and the transformation are taken before the fragment and compared
# after it; a difference ends the run with an error named for it.
set(before [=[%!PS
/krsame {true 0 1 5 {3 index 1 index get 3 index 3 -1 roll get ne {pop false} if} for
exch pop exch pop} def
userdict /krcheck 3 dict put
count krcheck exch /ops exch put
countdictstack krcheck exch /dicts exch put
krcheck /ctm matrix currentmatrix put
gsave
0 792 translate 0.12 -0.12 scale
]=])
set(after [=[
count krcheck /ops get ne {(KR-CHECK the operand stack is not as deep as before) = operandStackChanged} if
countdictstack krcheck /dicts get ne {(KR-CHECK the dictionary stack is not as deep as before) = dictionaryStackChanged} if
matrix currentmatrix krcheck /ctm get krsame not {(KR-CHECK the gsave is not closed) = graphicsStateNotRestored} if
(KR-CHECK balanced) =
showpage
]=])

set(problems "")
set(runs 0)
function(render name resolution png)
    execute_process(COMMAND ${GS} -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r${resolution}
                            -sPAPERSIZE=letter -dFIXEDMEDIA
                            -sOutputFile=${png} ${FOLDER}${name}.page.ps
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(said "${out}${err}")
    if(NOT rc EQUAL 0 OR said MATCHES "Error" OR NOT said MATCHES "KR-CHECK balanced")
        string(REPLACE "\n" "\n    " said "${said}")
        set(problems "${problems}${name}: ended with ${rc}:\n    ${said}\n" PARENT_SCOPE)
    endif()
endfunction()

foreach(line IN LISTS lines)
    string(REPLACE " " ";" words "${line}")
    list(GET words 0 verb)
    list(GET words 1 name)
    if(verb STREQUAL "run")
        file(READ ${FOLDER}${name}.ps fragment)
        file(WRITE ${FOLDER}${name}.page.ps "${before}${fragment}${after}")
        file(REMOVE ${FOLDER}${name}.png)
        render(${name} 60 ${FOLDER}${name}.png)
        math(EXPR runs "${runs} + 1")
    endif()
endforeach()

# The number of pixels in which two pages differ.
function(differing a b out)
    execute_process(COMMAND ${COMPARE} -metric AE ${FOLDER}${a}.png ${FOLDER}${b}.png null:
                    RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE said)
    string(STRIP "${said}" said)
    if(rc GREATER 1 OR NOT said MATCHES "^[0-9]+$")
        set(said "unknown (${said})")
    endif()
    set(${out} "${said}" PARENT_SCOPE)
endfunction()

set(checks 0)
foreach(line IN LISTS lines)
    string(REPLACE " " ";" words "${line}")
    list(GET words 0 verb)
    list(GET words 1 name)
    if(verb STREQUAL "run")
        continue()
    endif()
    math(EXPR checks "${checks} + 1")
    if(verb STREQUAL "same" OR verb STREQUAL "differs")
        list(GET words 2 other)
        differing(${name} ${other} count)
        if(verb STREQUAL "same" AND NOT count STREQUAL "0")
            string(APPEND problems "${name}: differs from ${other} in ${count} pixels\n")
        elseif(verb STREQUAL "differs" AND NOT count MATCHES "^[1-9][0-9]*$")
            string(APPEND problems "${name}: looks like ${other} (${count} pixels differ)\n")
        endif()
    elseif(verb STREQUAL "covers")
        list(GET words 2 other)
        execute_process(COMMAND ${CONVERT} ${FOLDER}${name}.png ${FOLDER}${other}.png
                                -compose darken -composite -quiet ${FOLDER}${name}.darker.png
                        RESULT_VARIABLE rc)
        differing(${name}.darker ${name} count)
        if(NOT rc EQUAL 0 OR NOT count STREQUAL "0")
            string(APPEND problems
                   "${name}: ${count} pixels dark on ${other} are lighter on this page\n")
        endif()
    elseif(verb STREQUAL "colour")
        list(GET words 2 x)
        list(GET words 3 y)
        list(GET words 4 want)
        math(EXPR px "${x} / 10")
        math(EXPR py "${y} / 10")
        execute_process(COMMAND ${CONVERT} ${FOLDER}${name}.png -format "%[hex:p{${px},${py}}]"
                                info:
                        OUTPUT_VARIABLE got ERROR_VARIABLE err)
        string(STRIP "${got}" got)
        if(NOT got STREQUAL want)
            string(APPEND problems
                   "${name}: the pixel at (${x}, ${y}) dots is ${got}${err}, not ${want}\n")
        endif()
    elseif(verb STREQUAL "only")
        list(GET words 2 want)
        execute_process(COMMAND ${CONVERT} ${FOLDER}${name}.png -format "%k %[hex:p{0,0}]" info:
                        OUTPUT_VARIABLE got ERROR_VARIABLE err)
        string(STRIP "${got}" got)
        if(NOT got STREQUAL "1 ${want}")
            string(APPEND problems "${name}: the page is not all ${want} (colours, first: ${got}${err})\n")
        endif()
    elseif(verb STREQUAL "keep")
        list(GET words 2 file)
        file(MAKE_DIRECTORY ${SCREENSHOTS})
        render(${name} 100 ${SCREENSHOTS}${file})
    else()
        string(APPEND problems "fragments.txt: no check called ${verb}\n")
    endif()
endforeach()

if(runs EQUAL 0)
    string(APPEND problems "fragments.txt names no fragment\n")
endif()
if(problems)
    message(FATAL_ERROR "${problems}")
endif()
message(STATUS "${runs} fragments ran in Ghostscript with balanced stacks; ${checks} page checks hold")
