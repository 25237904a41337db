# One library per source folder, built from every .cpp in it.
function(vl_add_library name)
    cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT _sources)
        # A folder whose first sources are still to come builds an empty library.
        set(_sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
        file(WRITE ${_sources} "")
    endif()
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# What every test sees: Qt's offscreen platform and, in trees built with AddressSanitizer,
# LeakSanitizer's suppressions (tests/lsan.supp).
set(VL_TEST_PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
set(VL_LSAN_SUPPRESSIONS "")
if(VL_SANITIZE MATCHES "address|leak")
    set(VL_LSAN_SUPPRESSIONS "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
    list(APPEND VL_TEST_PROPERTIES ENVIRONMENT_MODIFICATION "${VL_LSAN_SUPPRESSIONS}")
endif()

# One test executable per source folder, built from every *Test.cpp in the test folder.
function(vl_add_test_folder name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT _sources)
        return()
    endif()
    add_executable(${name} ${_sources})
    target_link_libraries(${name} PRIVATE VLTestSupport ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${VL_TEST_PROPERTIES})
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
