# Helpers shared by the layer and test CMake files.
#
# Every layer is one static library whose sources are found by glob, so that adding
# a file needs no edit here. Layers that hold static registration objects (part
# classes, editors) are linked whole with kr_link_whole(): the linker would drop
# an object file that nothing references.

# kr_glob_sources(<var> <dir>...): the .cpp and .c files below each directory.
function(kr_glob_sources var)
    set(found)
    foreach(dir ${ARGN})
        file(GLOB_RECURSE part CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
             ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
        list(APPEND found ${part})
    endforeach()
    list(SORT found)
    set(${var} ${found} PARENT_SCOPE)
endfunction()

# kr_link_whole(<target> <library>...): link each library with --whole-archive.
function(kr_link_whole target)
    foreach(lib ${ARGN})
        target_link_libraries(${target} PRIVATE
            "-Wl,--whole-archive" ${lib} "-Wl,--no-whole-archive")
    endforeach()
endfunction()
