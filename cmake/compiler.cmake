# Compiler and linker settings that every target shares.

option(QUORVEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUORVEL_FUZZ "Build the fuzz targets with clang, libFuzzer and both sanitizers" OFF)
option(QUORVEL_MEMORY_TEST "Build the client that plays games by itself, one after another, to watch its memory" OFF)
if(QUORVEL_MEMORY_TEST)
    add_compile_definitions(QUORVEL_MEMORY_TEST)
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
# One setting for libraries and programs alike, or they could not share a precompiled header.
add_compile_options(-fPIC)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

# Most of the program waits for a click, and -O1 compiles much sooner. Targets marked HOT get -O2.
set(CMAKE_CXX_FLAGS_RELEASE "-O1")
set(CMAKE_CXX_FLAGS_DEBUG "-O0 -g1")

# Fights must come out the same on every machine, so no fused multiply-add.
add_compile_options(-ffp-contract=off -fno-semantic-interposition)
add_compile_definitions(_GLIBCXX_ASSERTIONS)

add_compile_options(-Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Werror)
# Designated initialisers leave defaulted members out on purpose.
add_compile_options(-Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 raises these from inside std::string and std::optional when optimising correct code.
    add_compile_options(-Wno-restrict -Wno-maybe-uninitialized -Wno-array-bounds -Wno-stringop-overflow
                        -Wno-stringop-overread -Wno-free-nonheap-object)
endif()

if(QUORVEL_SANITIZE)
    # Unoptimised, every check and every guarded global made the test programs over a gigabyte each, and
    # all of them together more than a build machine's disk holds. -O1 keeps stack traces readable. Line tables
    # cost another few gigabytes across the objects and the forty programs: reports still name every function,
    # and each undefined-behaviour check carries its own file and line.
    set(CMAKE_CXX_FLAGS_DEBUG "-O1")
    set(sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
    add_compile_options(${sanitizers} -fno-omit-frame-pointer)
    # A position-independent program carries a run-time relocation for every pointer in the checks' tables,
    # hundreds of megabytes of them; at a fixed address they are resolved when linking. The objects stay -fPIC,
    # so functions of the shared libraries are still reached through one address.
    add_link_options(${sanitizers} -no-pie)
endif()

if(CMAKE_UNITY_BUILD)
    # The sanitize and ci presets compile each target's sources eight at a time, one file including them in turn,
    # which spares compiling the headers and the inline functions that they share once for each source: a quarter to
    # a third of its compile time. Names in a source's anonymous namespace must then differ from those of the other
    # sources of its target. GCC warns of a class that holds a type of the anonymous namespace when it is defined
    # outside the file compiled, meaning in a header; in a batch every source is such a file.
    add_compile_options(-Wno-subobject-linkage)
endif()

if(QUORVEL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz targets need clang: configure them with the fuzz preset")
    endif()
    # Enum names are read from a fold over every value, 768 for the error types, deeper than clang's usual limit.
    add_compile_options(-fbracket-depth=1024)
    # The other builds hold the code to its warnings; clang's own, such as mixing struct and class in declarations,
    # are shown but do not stop this one.
    add_compile_options(-Wno-error -Wno-mismatched-tags)
    # Every library is instrumented for the fuzzer's coverage; only the targets link its main (tests/fuzz).
    set(CMAKE_CXX_FLAGS_RELEASE "-O1 -g1")
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# The libraries are only ever linked inside this build, so they are thin archives that name their objects instead of
# holding a second copy of each: with the sanitizers' objects that copy was gigabytes.
foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

find_program(CCACHE ccache)
if(CCACHE)
    # Without this leniency ccache refuses every file that uses a precompiled header. With the tree as its base, the
    # cache sees paths relative to the build, so a second checkout of the tree hits what the first one compiled,
    # whatever the user's own ccache settings say. The headers' times are still checked: a header that changes while
    # a file that includes it compiles (a checkout, a stash) must not file the object under its new contents, where
    # every checkout of the tree would then take an object compiled from other sources.
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
                                    ${CCACHE})
endif()

# A program links the engine's backend (engine/qt) beside the engine, which calls it: mold resolves archives in any
# order, and other linkers are told to search them as one group.
find_program(MOLD mold)
if(MOLD)
    add_link_options(-fuse-ld=mold)
else()
    set(CMAKE_CXX_LINK_EXECUTABLE
        "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> -Wl,--start-group <LINK_LIBRARIES> -Wl,--end-group")
endif()
