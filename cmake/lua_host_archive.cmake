# Makes the interpreter's archive that the host links (cmake/dependencies.cmake): run with -P, given ARCHIVE (Debian's
# liblua5.2-c++.a), OUTPUT, WORK (a folder for its members), OBJCOPY, OBJDUMP, AR and NM.
#
# Calls of the C library and of the interpreter's own functions are renamed to the host's, member by member:
# - sprintf, everywhere (QuorvelLuaSprintf, shared/mods/host/lua_metering.cpp): how the interpreter turns a number
#   into text, for `..`, `tostring` and every number read as a text, so that NaN and the infinities read the same on
#   every device, where the C library writes the sign of a NaN that the processor chose; and how it writes `%p`.
# - memcmp, everywhere (QuorvelLuaMemcmp, shared/mods/host/lua_watchdog.cpp), which compares long texts, so that a run
#   past its deadline is not held in one instruction that compares them for long.
# - the hash that seeds a new interpreter's string hash, in lstate only (QuorvelLuaSeed, lua_determinism.cpp). The
#   interpreter seeds it from the clock and from addresses, which differ from run to run, and the seed decides the
#   order in which `pairs` walks a table of texts: a fixed seed makes a game replay the same on every seat.
# - lua_topointer, in lauxlib only (QuorvelLuaShownPointer, lua_determinism.cpp), which `tostring`, `print` and
#   `string.format` show of a table or a function: the host shows a number of its own in place of a memory address.
# - luaH_resize, which lays a table out anew, everywhere, ltable's own calls included: ltable's definition is made weak
#   and given a second name (QuorvelLuaResizeTable), and the host's luaH_resize (lua_script.cpp) reckons the work of
#   the new layout, charging it to the mod, before it calls the interpreter's. The layout is laid within one
#   instruction, and keys chosen to fall together at its new size would hold a run there for seconds.
cmake_minimum_required(VERSION 3.20)

function(quorvel_run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors
                    WORKING_DIRECTORY "${WORK}")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed: ${errors}")
    endif()
    set(quorvel_output "${output}" PARENT_SCOPE)
endfunction()

# Renames a symbol that the member must refer to, and fails if it does not: a build of the interpreter that no longer
# calls it would quietly keep what the renaming is there to change.
function(quorvel_rename member from to)
    quorvel_run("${NM}" "${member}")
    if(NOT quorvel_output MATCHES " U ${from}\n")
        message(FATAL_ERROR "${member} of the Lua archive does not call ${from}")
    endif()
    quorvel_run("${OBJCOPY}" --redefine-sym "${from}=${to}" "${member}")
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
quorvel_run("${OBJCOPY}" --redefine-sym sprintf=QuorvelLuaSprintf --redefine-sym memcmp=QuorvelLuaMemcmp
            "${ARCHIVE}" "${OUTPUT}.part")
set(members lstate-c++.o lauxlib-c++.o ltable-c++.o)
quorvel_run("${AR}" x "${OUTPUT}.part" ${members})
quorvel_rename(lstate-c++.o _Z9luaS_hashPKcmj QuorvelLuaSeed)
quorvel_rename(lauxlib-c++.o lua_topointer QuorvelLuaShownPointer)
# Weakens a function that the member defines, so that the host's definition takes its place in every call, and gives
# the member's own a second name by which the host calls it.
function(quorvel_replace member name alias)
    quorvel_run("${OBJDUMP}" -t "${member}")
    string(REGEX MATCH "\n([0-9a-f]+) g +F ([^ \t]+)\t[0-9a-f]+ (\.hidden )?${name}\n" found "\n${quorvel_output}")
    if(NOT found)
        message(FATAL_ERROR "${member} of the Lua archive does not define ${name}")
    endif()
    quorvel_run("${OBJCOPY}" "--weaken-symbol=${name}"
                --add-symbol "${alias}=${CMAKE_MATCH_2}:0x${CMAKE_MATCH_1},global,function" "${member}")
endfunction()
quorvel_replace(ltable-c++.o _Z11luaH_resizeP9lua_StateP5Tableii QuorvelLuaResizeTable)
quorvel_run("${AR}" rs "${OUTPUT}.part" ${members})
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
