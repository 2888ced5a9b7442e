# A folder with a CMakeLists.txt is one target, named for its path (shared/model is shared_model). It holds every
# source below it, except those of folders that are targets themselves.
#
#   quorvel_library([HOT] USES <folder>... LINKS <library>... PUBLIC_LINKS <library>...)
#   quorvel_program(<name> [UNTESTED] USES <folder>... LINKS <library>...)
#   quorvel_tests(USES <folder>... LINKS <library>... NEEDS <target>... TIMEOUT <seconds> SHARDS <n> ALONE <pattern>...
#                 SERIAL <pattern>... [POSTGRES] [NO_OTHERS])
#   quorvel_fuzz(<format> USES <folder>... LINKS <library>... SOURCES <file>...)   tests/fuzz, fuzz and sanitize presets
#
# USES is also the rule for includes: tools/scripts/check-includes allows a folder only what it uses.

# Adds every folder below the given ones that has a CMakeLists.txt.
function(quorvel_add_folders)
    foreach(root IN LISTS ARGN)
        file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${root}/CMakeLists.txt")
        foreach(list IN LISTS lists)
            cmake_path(GET list PARENT_PATH folder)
            add_subdirectory("${folder}")
        endforeach()
    endforeach()
endfunction()

# Targets share precompiled headers, since a copy for each would cost more to build than it saves. There is one for
# each optimisation level: GCC 12 crashes on a header that was made at another.
function(_quorvel_precompile name)
    add_library(${name} OBJECT "${PROJECT_SOURCE_DIR}/cmake/precompiled.cpp")
    target_link_libraries(${name} PRIVATE fmt::fmt)
    target_precompile_headers(${name} PRIVATE
        <algorithm> <array> <chrono> <cmath> <cstdint> <deque> <functional> <map> <memory> <numeric> <optional>
        <ranges> <set> <span> <stdexcept> <string> <string_view> <unordered_map> <unordered_set> <utility> <variant>
        <vector> <fmt/format.h> <tsl/ordered_map.h> <tsl/ordered_set.h> ${ARGN})
endfunction()

_quorvel_precompile(precompiled)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
    _quorvel_precompile(precompiled_hot)
    target_compile_options(precompiled_hot PRIVATE -O2)
endif()
_quorvel_precompile(precompiled_tests <gmock/gmock.h> <gtest/gtest.h>)
target_compile_options(precompiled_tests PRIVATE -O0)
target_link_libraries(precompiled_tests PRIVATE GTest::gmock)

function(_quorvel_describe_folder)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REPLACE "/" "_" target "${folder}")

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
    file(GLOB_RECURSE lists CMakeLists.txt)
    list(REMOVE_ITEM lists "${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt")
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH nested)
        file(GLOB_RECURSE nested_sources "${nested}/*.cpp")
        list(REMOVE_ITEM sources ${nested_sources})
    endforeach()
    return(PROPAGATE folder target sources)
endfunction()

function(_quorvel_configure target precompiled)
    cmake_parse_arguments(arg "HOT" "" "USES;LINKS;PUBLIC_LINKS;NEEDS" ${ARGN})
    list(TRANSFORM arg_USES REPLACE "/" "_")
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "SHARED_LIBRARY")
        # A shared library links the others that it uses, but for an archive among them (see quorvel_library), which
        # it leaves to the programs, so that each has one copy of it. It hands its own links on to the programs as an
        # archive does, so that they link alike in both builds.
        set(uses)
        foreach(use IN LISTS arg_USES)
            set(archive "$<STREQUAL:$<TARGET_PROPERTY:${use},TYPE>,STATIC_LIBRARY>")
            set(program "$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>")
            list(APPEND uses "$<$<OR:$<NOT:${archive}>,${program}>:${use}>")
        endforeach()
        set(links ${arg_LINKS})
        list(TRANSFORM links REPLACE "(.+)" "$<LINK_ONLY:\\1>")
        target_link_libraries(${target} PUBLIC ${uses} ${arg_PUBLIC_LINKS} PRIVATE fmt::fmt ${arg_LINKS}
                              INTERFACE ${links})
    else()
        target_link_libraries(${target} PUBLIC ${arg_USES} ${arg_PUBLIC_LINKS} PRIVATE fmt::fmt ${arg_LINKS})
    endif()
    if(arg_HOT AND CMAKE_BUILD_TYPE STREQUAL "Release")
        target_compile_options(${target} PRIVATE -O2)
        set(precompiled precompiled_hot)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${precompiled})
    if(arg_NEEDS)
        add_dependencies(${target} ${arg_NEEDS})
    endif()
endfunction()

function(_quorvel_configure_test_code target)
    _quorvel_configure(${target} precompiled_tests ${ARGN})
    target_compile_options(${target} PRIVATE -O0)
    target_link_libraries(${target} PRIVATE GTest::gmock)
endfunction()

# A library of the folder's sources. The sanitize build makes the game's libraries shared: linked into each test
# program, they made its sixty programs over twenty gigabytes, more than a small build machine's disk holds beside
# the objects; shared, each is on the disk once. They compile as an archive's sources do (no export macro, the one
# -fPIC), so that both builds share the compiler's cache. `ARCHIVE` keeps a library an archive in every build, for one
# whose code must be each program's own (its list says why); a shared library that uses it leaves it to the programs.
function(quorvel_library)
    cmake_parse_arguments(library "ARCHIVE" "" "" ${ARGN})
    _quorvel_describe_folder()
    if(QUORVEL_SANITIZE AND NOT library_ARCHIVE AND NOT folder MATCHES "^tests/")
        add_library(${target} SHARED ${sources})
        set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "" POSITION_INDEPENDENT_CODE OFF)
    else()
        add_library(${target} STATIC ${sources})
    endif()
    if(folder MATCHES "^tests/")
        _quorvel_configure_test_code(${target} ${library_UNPARSED_ARGUMENTS})
    else()
        _quorvel_configure(${target} precompiled ${library_UNPARSED_ARGUMENTS})
    endif()
endfunction()

function(quorvel_program name)
    cmake_parse_arguments(program "UNTESTED" "" "" ${ARGN})
    _quorvel_describe_folder()
    add_executable(${name} ${sources})
    _quorvel_configure(${name} precompiled ${program_UNPARSED_ARGUMENTS})
    # The sanitize build is there for its tests: a program that no test or build step runs, such as a benchmark, is
    # built there only when it is named, and one source at a time, as it is not built in batches for CI.
    if(program_UNTESTED AND QUORVEL_SANITIZE)
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE UNITY_BUILD OFF)
    endif()
endfunction()

# A test program runs under ctest in few processes: its tests are dealt out over SHARDS of them (one unless told),
# named for the program and the share (tests_shared_model, tests_server/2of6) and labelled with the folder that it
# tests (tests/shared/model is "model"). A process prints only the tests that fail, by name, and each of its tests
# has ten minutes, or `TIMEOUT seconds`, after which the watchdog (tests/support/watchdog) ends the process, naming
# the test. `ALONE pattern...` runs the tests that a gtest pattern names in a process of their own, started before
# the others and named for the pattern, for a test so long that it would hold back the share that it falls in.
# `SERIAL pattern...` does the same for tests that compare times taken beside each other, and runs them with no other
# test beside them. `NO_OTHERS` says that those patterns name every test of the program, so that no process is left
# to run the rest.
function(quorvel_tests)
    cmake_parse_arguments(PARSE_ARGV 0 test "POSTGRES;NO_OTHERS" "TIMEOUT;SHARDS" "ALONE;SERIAL")
    _quorvel_describe_folder()
    add_executable(${target} ${sources})
    _quorvel_configure_test_code(${target} ${test_UNPARSED_ARGUMENTS})
    target_link_libraries(${target} PRIVATE tests_support tests_support_watchdog GTest::gmock_main)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin/tests")
    cmake_path(GET folder FILENAME label)
    set(seconds 600)
    if(test_TIMEOUT)
        set(seconds ${test_TIMEOUT})
    endif()
    set(shards 1)
    if(test_SHARDS)
        set(shards ${test_SHARDS})
    endif()
    # The process's own limit only catches what the watchdog cannot, such as a hang after the last test.
    math(EXPR process_seconds "${seconds} * 4")
    set(run $<TARGET_FILE:${target}> --gtest_brief=1)
    set(others)
    # POSTGRES runs every test twice, the second time on a PostgreSQL cluster of its own for each entry.
    set(stores "")
    if(test_POSTGRES)
        list(APPEND stores postgres)
    endif()
    set(on_postgres "${PROJECT_SOURCE_DIR}/tools/scripts/with-postgres")
    foreach(pattern IN LISTS test_ALONE test_SERIAL)
        add_test(NAME ${pattern} COMMAND ${run} --gtest_filter=${pattern})
        set_tests_properties(${pattern} PROPERTIES LABELS ${label} TIMEOUT ${process_seconds} COST 1000000
                             ENVIRONMENT QUORVEL_TEST_TIMEOUT=${seconds})
        foreach(store IN LISTS stores)
            add_test(NAME ${store}/${pattern} COMMAND ${on_postgres} ${run} --gtest_filter=${pattern})
            set_tests_properties(${store}/${pattern} PROPERTIES LABELS "${label};${store}" TIMEOUT ${process_seconds}
                                 COST 1000000 ENVIRONMENT QUORVEL_TEST_TIMEOUT=${seconds})
        endforeach()
        string(APPEND others ":${pattern}")
    endforeach()
    # Those that measure time beside each other run with nothing else beside them.
    foreach(pattern IN LISTS test_SERIAL)
        set_tests_properties(${pattern} PROPERTIES RUN_SERIAL TRUE)
        foreach(store IN LISTS stores)
            set_tests_properties(${store}/${pattern} PROPERTIES RUN_SERIAL TRUE)
        endforeach()
    endforeach()
    if(others)
        string(SUBSTRING "${others}" 1 -1 others)
        list(APPEND run --gtest_filter=-${others})
    endif()
    if(test_NO_OTHERS)
        return()
    endif()
    foreach(index RANGE 1 ${shards})
        set(name ${target})
        if(shards GREATER 1)
            set(name ${target}/${index}of${shards})
        endif()
        math(EXPR shard "${index} - 1")
        add_test(NAME ${name} COMMAND ${run})
        # A program is dealt out over shards because it is long, and its shards are long with it: with no times of
        # an earlier run to go by, as on a build machine, ctest starts the tests of most shards first, so that the
        # short ones fill the cores beside them rather than the long ones trail at the end.
        set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT ${process_seconds} COST ${shards}
                             ENVIRONMENT "QUORVEL_TEST_TIMEOUT=${seconds};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
        foreach(store IN LISTS stores)
            add_test(NAME ${store}/${name} COMMAND ${on_postgres} ${run})
            set_tests_properties(${store}/${name} PROPERTIES LABELS "${label};${store}" TIMEOUT ${process_seconds}
                                 COST ${shards}
                                 ENVIRONMENT "QUORVEL_TEST_TIMEOUT=${seconds};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
        endforeach()
    endforeach()
endfunction()

# A fuzz target, fuzz_<format>, made from <format>_fuzz.cpp beside the list that declares it. In the fuzz preset it is a
# libFuzzer program: the libraries it uses are instrumented for the fuzzer (cmake/compiler.cmake), and only this
# program links the fuzzer's main; tools/scripts/fuzz builds and runs them. In the sanitize preset it links
# tests/fuzz/replay.cpp instead and is the test fuzz_<format>, which runs it over corpus/<format>/ and
# regressions/<format>/ (label fuzz). SOURCES names files of a library, from the top of the tree, to build into the
# program instead of linking the whole library.
function(quorvel_fuzz format)
    cmake_parse_arguments(arg "" "" "USES;LINKS;SOURCES" ${ARGN})
    list(TRANSFORM arg_USES REPLACE "/" "_")
    list(TRANSFORM arg_SOURCES PREPEND "${PROJECT_SOURCE_DIR}/")
    set(target fuzz_${format})
    add_executable(${target} "${CMAKE_CURRENT_SOURCE_DIR}/${format}_fuzz.cpp" ${arg_SOURCES})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE ${arg_USES} fmt::fmt ${arg_LINKS})
    target_precompile_headers(${target} REUSE_FROM precompiled)
    if(QUORVEL_FUZZ)
        target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    else()
        target_link_libraries(${target} PRIVATE fuzz_replay)
        set(inputs "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${format}")
        # A format gets its regressions folder with the first input that found a fault in it.
        file(GLOB regressions CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/regressions/*")
        if("${CMAKE_CURRENT_SOURCE_DIR}/regressions/${format}" IN_LIST regressions)
            list(APPEND inputs "${CMAKE_CURRENT_SOURCE_DIR}/regressions/${format}")
        endif()
        add_test(NAME ${target} COMMAND ${target} ${inputs})
        set_tests_properties(${target} PROPERTIES LABELS fuzz TIMEOUT 1800)
    endif()
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin/fuzz")
    if(NOT TARGET fuzz)
        add_custom_target(fuzz)
    endif()
    add_dependencies(fuzz ${target})
endfunction()
