# Writes a linker version script from TEMPLATE to OUTPUT: the line "@VL_FRAMEWORK_SYMBOLS@"
# becomes one entry per symbol of namespace VL that the static libraries ARCHIVES define (read
# with NM), so that the shared library exports the framework's classes and members under their
# decorated names and nothing of the libraries it also holds (the product, the Qt kit).
#
# Kept out: template instantiations of other namespaces (std, Qt) even over framework types,
# guard variables and function-local statics (their own binding would pin the library in
# memory), symbols with GNU unique binding for the same reason, and test-only entries.
#
# Usage: cmake -DNM=... -DARCHIVES=a.a|b.a -DTEMPLATE=... -DOUTPUT=... -P VLExportMap.cmake

string(REPLACE "|" ";" ARCHIVES "${ARCHIVES}")
set(_symbols "")
foreach(_archive IN LISTS ARCHIVES)
    execute_process(COMMAND ${NM} --defined-only --extern-only --portability ${_archive}
        OUTPUT_VARIABLE _table RESULT_VARIABLE _result ERROR_VARIABLE _error)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${_archive}: ${_error}")
    endif()
    string(REPLACE "\n" ";" _lines "${_table}")
    foreach(_line IN LISTS _lines)
        # "name type value size"; the archive's member headers have no type.
        if(NOT _line MATCHES "^([^ ]+) ([A-Za-z]) ")
            continue()
        endif()
        set(_name ${CMAKE_MATCH_1})
        set(_type ${CMAKE_MATCH_2})
        if(_type STREQUAL "u")
            continue()
        endif()
        # Functions, members and variables of VL (const members too), vtables, type
        # information and the thunks that reach VL's members.
        if(NOT _name MATCHES "^_Z(N|TVN|TIN|TSN|TTN|TCN|Th[n0-9_]+N|Tv[n0-9_]+N)K?2VL")
            continue()
        endif()
        if(_name MATCHES "ForTests")
            continue()
        endif()
        list(APPEND _symbols "${_name}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES _symbols)
list(SORT _symbols)

set(_entries "")
foreach(_name IN LISTS _symbols)
    string(APPEND _entries "        ${_name};\n")
endforeach()
list(LENGTH _symbols _count)

file(READ ${TEMPLATE} _map)
string(REPLACE "@VL_FRAMEWORK_SYMBOLS@\n" "${_entries}" _map "${_map}")
string(REPLACE "@VL_FRAMEWORK_SYMBOL_COUNT@" "${_count}" _map "${_map}")
# Rewritten only when it changes, so that an unchanged interface relinks nothing.
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} _old)
    if(_old STREQUAL _map)
        return()
    endif()
endif()
file(WRITE ${OUTPUT} "${_map}")
