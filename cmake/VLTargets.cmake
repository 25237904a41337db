# A ThreadSanitizer build runs only the suites named *Threaded*: it builds the test sources that
# hold one (with the test folders' helpers) and the libraries they link, nothing else.
set(VL_THREADED_ONLY OFF)
if(VL_SANITIZE MATCHES "thread")
    set(VL_THREADED_ONLY ON)
endif()

# One library per source folder, built from every .cpp in it. Its public headers sit in the folder,
# which every target that links it sees; its private headers (*_p.h) sit in the folder's
# "private" sub-folder, which only the library itself sees (and, through vl_private_headers,
# its own test or benchmark program). A library includes the headers of the libraries it links
# itself; BUNDLE marks one whose users may also include those of its public links (the layer
# check holds the tree to both).
function(vl_add_library name)
    cmake_parse_arguments(ARG "BUNDLE" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT _sources)
        # A folder whose first sources are still to come builds an empty library.
        set(_sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
        file(WRITE ${_sources} "")
    endif()
    set(_exclude "")
    if(VL_THREADED_ONLY)
        set(_exclude EXCLUDE_FROM_ALL)
    endif()
    add_library(${name} STATIC ${_exclude} ${_sources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    vl_library_private_headers(${name} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    if(ARG_BUNDLE)
        vl_layer(${name} BUNDLE)
    else()
        vl_layer(${name})
    endif()
endfunction()

# Registers a library of the tree for the layer check (the test "LayersAgree"), which compares
# README's layer table, the link graph and the includes; vl_add_library registers its own.
# NAME: the name the table shows, where it is not the target's; BUNDLE: see vl_add_library.
function(vl_layer target)
    cmake_parse_arguments(ARG "BUNDLE" "NAME" "" ${ARGN})
    set_property(GLOBAL APPEND PROPERTY VL_LAYERS ${target})
    set_target_properties(${target} PROPERTIES VL_LAYER_BUNDLE "${ARG_BUNDLE}")
    if(ARG_NAME)
        set_target_properties(${target} PROPERTIES VL_LAYER_NAME ${ARG_NAME})
    endif()
endfunction()

# Writes the registered libraries' links for the layer check, one line per library: target,
# name shown, folder, public links, private links (the tree's own libraries only), "bundle" or
# nothing. Called once
# every library is defined.
function(vl_write_layers file)
    get_property(_layers GLOBAL PROPERTY VL_LAYERS)
    set(_content "")
    foreach(_target IN LISTS _layers)
        get_target_property(_dir ${_target} SOURCE_DIR)
        file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${_dir})
        get_target_property(_name ${_target} VL_LAYER_NAME)
        if(NOT _name)
            set(_name ${_target})
        endif()
        get_target_property(_all ${_target} LINK_LIBRARIES)
        get_target_property(_interface ${_target} INTERFACE_LINK_LIBRARIES)
        # A static library's private links come in its interface as $<LINK_ONLY:...>, which
        # matches no target's name.
        set(_public "")
        set(_private "")
        foreach(_link IN LISTS _interface)
            if(_link IN_LIST _layers)
                list(APPEND _public ${_link})
            endif()
        endforeach()
        foreach(_link IN LISTS _all)
            if(_link IN_LIST _layers AND NOT _link IN_LIST _public)
                list(APPEND _private ${_link})
            endif()
        endforeach()
        list(REMOVE_DUPLICATES _public)
        list(REMOVE_DUPLICATES _private)
        list(JOIN _public "," _public)
        list(JOIN _private "," _private)
        get_target_property(_bundle ${_target} VL_LAYER_BUNDLE)
        if(_bundle)
            set(_bundle bundle)
        else()
            set(_bundle "")
        endif()
        string(APPEND _content
            "${_target}\t${_name}\t${_folder}\t${_public}\t${_private}\t${_bundle}\n")
    endforeach()
    file(CONFIGURE OUTPUT ${file} CONTENT "${_content}" @ONLY)
endfunction()

# A library's private header folder (<folder>/private), seen by the library alone. Watched, so
# that a library's first private header reconfigures.
function(vl_library_private_headers name folder)
    file(GLOB _private CONFIGURE_DEPENDS ${folder}/private/*.h)
    if(_private)
        target_include_directories(${name} PRIVATE ${folder}/private)
        set_target_properties(${name} PROPERTIES VL_PRIVATE_HEADERS ${folder}/private)
    endif()
endfunction()

# Gives a library's own test or benchmark program its private headers: vl_private_headers(
# <program> <library>...). Does nothing where the program is not built.
function(vl_private_headers program)
    if(NOT TARGET ${program})
        return()
    endif()
    foreach(_library IN LISTS ARGN)
        get_target_property(_folder ${_library} VL_PRIVATE_HEADERS)
        if(NOT _folder)
            message(FATAL_ERROR "${_library} has no private headers for ${program}")
        endif()
        target_include_directories(${program} PRIVATE ${_folder})
    endforeach()
endfunction()

# What every test sees: Qt's offscreen platform and, in trees built with AddressSanitizer,
# LeakSanitizer's suppressions (tests/lsan.supp).
set(VL_TEST_PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
set(VL_LSAN_SUPPRESSIONS "")
if(VL_SANITIZE MATCHES "address|leak")
    set(VL_LSAN_SUPPRESSIONS "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
    list(APPEND VL_TEST_PROPERTIES ENVIRONMENT_MODIFICATION "${VL_LSAN_SUPPRESSIONS}")
endif()

# The *Test.cpp files of a list that hold a test whose suite or name says Threaded, and every
# other source (the folder's helpers). Each test source is watched, so that a suite added or
# renamed reconfigures.
function(vl_threaded_sources out)
    set(_kept "")
    foreach(_source IN LISTS ARGN)
        if(_source MATCHES "Test\\.cpp$")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_source})
            file(STRINGS ${_source} _threaded LIMIT_COUNT 1 REGEX "^[ \t]*[A-Z_]+\\([^)]*Threaded")
            if(NOT _threaded)
                continue()
            endif()
        endif()
        list(APPEND _kept ${_source})
    endforeach()
    set(${out} ${_kept} PARENT_SCOPE)
endfunction()

# Sources compiled together, VL_TEST_BATCH to a translation unit, through generated files that
# include them by relative paths (so that a clone in another folder hits the compiler cache):
# the Qt and GoogleTest headers are then parsed once per batch instead of once per source.
function(vl_batch_sources target out)
    set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches)
    set(_files "")
    set(_content "")
    set(_count 0)
    set(_index 0)
    list(LENGTH ARGN _left)
    foreach(_source IN LISTS ARGN)
        file(RELATIVE_PATH _relative ${_dir} ${_source})
        string(APPEND _content "#include \"${_relative}\"\n")
        math(EXPR _count "${_count} + 1")
        math(EXPR _left "${_left} - 1")
        if(_count EQUAL VL_TEST_BATCH OR _left EQUAL 0)
            # Written only when it changes, so that a reconfigure recompiles nothing.
            file(CONFIGURE OUTPUT ${_dir}/batch${_index}.cpp CONTENT "${_content}" @ONLY)
            list(APPEND _files ${_dir}/batch${_index}.cpp)
            math(EXPR _index "${_index} + 1")
            set(_count 0)
            set(_content "")
        endif()
    endforeach()
    set(${out} ${_files} PARENT_SCOPE)
endfunction()

# One test executable per source folder, built from every *Test.cpp in the test folder. In a
# ThreadSanitizer build, from those with a threaded suite; a folder without one is not built.
# Any test source may share a translation unit with any other: each keeps its helpers in a namespace
# of its own and lets no macro or using escape it (checked by the test "TestSourcesKeepToThemselves").
# UNBATCHED keeps every source on its own (folders whose sources hold Qt objects, which the
# meta-object compiler must see as sources).
function(vl_add_test_folder name)
    cmake_parse_arguments(ARG "UNBATCHED" "" "LIBS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT _sources)
        return()
    endif()
    # A program left out is kept as a target, outside the build, for the folder's own settings.
    set(_exclude "")
    if(VL_THREADED_ONLY)
        vl_threaded_sources(_threaded ${_sources})
        if(_threaded MATCHES "Test\\.cpp")
            set(_sources ${_threaded})
        else()
            set(_exclude EXCLUDE_FROM_ALL)
        endif()
    endif()
    if(VL_TEST_BATCH GREATER 1 AND NOT ARG_UNBATCHED)
        # The folder's support sources define what its tests share and are compiled on their own.
        set(_tests ${_sources})
        list(FILTER _tests INCLUDE REGEX "Test\\.cpp$")
        list(FILTER _sources EXCLUDE REGEX "Test\\.cpp$")
        vl_batch_sources(${name} _batches ${_tests})
        list(APPEND _sources ${_batches})
    endif()
    add_executable(${name} ${_exclude} ${_sources})
    target_link_libraries(${name} PRIVATE VLTestSupport ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    if(NOT _exclude)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${VL_TEST_PROPERTIES})
    endif()
endfunction()

# Registers a window test program a second time, on Qt's xcb platform in a private X server
# (xvfb-run, a 1920 x 1080 screen): one test "<name>.xcb" that runs the whole program, label
# "xcb". The X servers start one at a time. Nothing is registered where xvfb-run is missing.
# FILTER: a GoogleTest filter that picks the window tests of a program that has others.
# PART: registers "<name>.<PART>.xcb" instead, so that one program can run as several parts.
find_program(VL_XVFB_RUN xvfb-run)
function(vl_add_xcb_tests name)
    cmake_parse_arguments(ARG "" "FILTER;PART" "" ${ARGN})
    set(_test ${name}.xcb)
    if(ARG_PART)
        set(_test ${name}.${ARG_PART}.xcb)
    endif()
    set(_filter "")
    if(ARG_FILTER)
        set(_filter "--gtest_filter=${ARG_FILTER}")
    endif()
    if(NOT TARGET ${name})
        return()
    endif()
    if(NOT VL_XVFB_RUN)
        message(STATUS "xvfb-run not found: ${name} runs offscreen only")
        return()
    endif()
    # -noreset: a program that deletes its QApplication and makes another (the runner's own
    # sessions) must not meet the server resetting after its last client left.
    # Each program searches for a free display from a number of its own, so that an X server
    # started meanwhile by something else on the machine (usually on :99) is not raced for.
    get_property(_count GLOBAL PROPERTY VL_XCB_TEST_COUNT)
    if(NOT _count)
        set(_count 0)
    endif()
    math(EXPR _display "120 + 7 * ${_count}")
    math(EXPR _count "${_count} + 1")
    set_property(GLOBAL PROPERTY VL_XCB_TEST_COUNT ${_count})
    add_test(NAME ${_test}
        COMMAND ${VL_XVFB_RUN} -a -n ${_display} -s "-screen 0 1920x1080x24 -noreset"
            $<TARGET_FILE:${name}> ${_filter})
    set_tests_properties(${_test} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" LABELS xcb
        RESOURCE_LOCK xvfb)
    if(VL_LSAN_SUPPRESSIONS)
        set_tests_properties(${_test} PROPERTIES
            ENVIRONMENT_MODIFICATION "${VL_LSAN_SUPPRESSIONS}")
    endif()
endfunction()

# One benchmark executable per source folder; never run as a test.
function(vl_add_bench_folder name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT _sources)
        return()
    endif()
    add_executable(${name} ${_sources})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Compiles a resource tree to rcc's binary form (format 1, uncompressed) and embeds it in the
# target as `extern const unsigned char SYMBOL[]`: the library registers the tree itself, when
# it chooses, where rcc's C++ form would register it whenever the library is loaded.
function(vl_embed_resources target qrc symbol)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    set(_rcc ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.rcc)
    set(_data ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
    add_custom_command(OUTPUT ${_rcc}
        COMMAND Qt6::rcc --binary --no-compress --format-version 1 -o ${_rcc} ${qrc}
        DEPENDS ${qrc} ${ARG_DEPENDS}
        COMMENT "Compiling the resource tree ${qrc}")
    add_custom_command(OUTPUT ${_data}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${_rcc} -DOUTPUT=${_data} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/VLEmbedFile.cmake
        DEPENDS ${_rcc} ${PROJECT_SOURCE_DIR}/cmake/VLEmbedFile.cmake)
    target_sources(${target} PRIVATE ${_data})
endfunction()

# vl_add_art_tool(<library> <tool> <source> <qrc> <symbol> COMMENT <text> [ARGS <args>...]
#                  [DEPENDS <files>...] [EMBED_DEPENDS <files>...])
# A library's pictures drawn at build time: the tool (its `main` from
# qt/UIKit/Style/tools/ArtTool.h, linking Qt only) runs with ARGS (by default the output folder,
# <binary folder>/art), writes the pictures and <qrc> there, and the tree is embedded into the
# library as <symbol>. The tool is a build step, not code under test: unsanitised, so that a
# ThreadSanitizer tree can run it (Qt's own worker threads are not instrumented).
function(vl_add_art_tool library tool source qrc symbol)
    cmake_parse_arguments(ARG "" "COMMENT" "ARGS;DEPENDS;EMBED_DEPENDS" ${ARGN})
    set(_art ${CMAKE_CURRENT_BINARY_DIR}/art)
    if(NOT ARG_ARGS)
        set(ARG_ARGS ${_art})
    endif()
    add_executable(${tool} ${source})
    target_include_directories(${tool} PRIVATE ${PROJECT_SOURCE_DIR}/qt/UIKit/Style/tools)
    target_link_libraries(${tool} PRIVATE Qt6::Core Qt6::Gui)
    target_compile_options(${tool} PRIVATE -fno-sanitize=all)
    target_link_options(${tool} PRIVATE -fno-sanitize=all)
    add_custom_command(OUTPUT ${_art}/${qrc}
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:${tool}> ${ARG_ARGS}
        DEPENDS ${tool} ${ARG_DEPENDS}
        COMMENT "${ARG_COMMENT}")
    vl_embed_resources(${library} ${_art}/${qrc} ${symbol} DEPENDS ${ARG_EMBED_DEPENDS})
endfunction()

# Paths a test or benchmark program reads or writes, as string macros in a header of its own
# ("TestPaths.h") rather than compile definitions: a clone of the tree in another folder then
# compiles the sources that do not use them exactly as before, and the compiler cache serves
# them. Arguments: pairs of a macro's name and its path (generator expressions allowed).
function(vl_test_paths target)
    set(_content "#pragma once\n// Generated by the build: the paths of this program's files.\n")
    set(_args ${ARGN})
    while(_args)
        list(POP_FRONT _args _name _value)
        string(APPEND _content "#define ${_name} \"${_value}\"\n")
    endwhile()
    set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths)
    file(GENERATE OUTPUT ${_dir}/TestPaths.h CONTENT "${_content}")
    target_include_directories(${target} PRIVATE ${_dir})
endfunction()
