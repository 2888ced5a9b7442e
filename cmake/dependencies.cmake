# Third-party libraries. tools/scripts/packages.txt lists the Debian packages that provide them.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(benchmark REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(GTest REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(LibLZMA REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL GLX)
find_package(OpenSSL REQUIRED)
find_package(pugixml REQUIRED)
find_package(SQLiteCpp REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Gui Multimedia Network OpenGL Svg WebSockets Widgets DBus)
find_package(tsl-ordered-map REQUIRED)

pkg_check_modules(geos REQUIRED IMPORTED_TARGET geos)
# The server decodes the pictures that players send and encodes them again.
pkg_check_modules(libjpeg REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(libpng REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(libpq REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(lua REQUIRED IMPORTED_TARGET lua5.2-c++)
# The interpreter is linked from its archive, in which two calls of the C library are renamed to the host's own:
# sprintf (QuorvelLuaSprintf, shared/mods/host/lua_metering.cpp), which is how the interpreter turns a number into
# text, for `..`, `tostring` and every number read as a text, so that the host writes NaN and the infinities in the
# same words on every device, where the C library writes the sign of a NaN that the processor chose; and memcmp
# (QuorvelLuaMemcmp, shared/mods/host/lua_watchdog.cpp), which compares long texts, so that a run past its deadline
# is not held in one instruction that compares them for long.
find_library(QUORVEL_LUA_ARCHIVE liblua5.2-c++.a HINTS ${lua_LIBRARY_DIRS} REQUIRED)
set(QUORVEL_LUA_RENAMED "${PROJECT_BINARY_DIR}/lua/liblua5.2-host-numbers.a")
add_custom_command(OUTPUT "${QUORVEL_LUA_RENAMED}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/lua"
    COMMAND ${CMAKE_OBJCOPY} --redefine-sym sprintf=QuorvelLuaSprintf --redefine-sym memcmp=QuorvelLuaMemcmp
            "${QUORVEL_LUA_ARCHIVE}" "${QUORVEL_LUA_RENAMED}"
    DEPENDS "${QUORVEL_LUA_ARCHIVE}"
    VERBATIM)
add_custom_target(lua_host_numbers DEPENDS "${QUORVEL_LUA_RENAMED}")
add_library(quorvel_lua INTERFACE)
target_include_directories(quorvel_lua INTERFACE ${lua_INCLUDE_DIRS})
target_link_libraries(quorvel_lua INTERFACE "${QUORVEL_LUA_RENAMED}" ${CMAKE_DL_LIBS} m)
add_dependencies(quorvel_lua lua_host_numbers)
pkg_check_modules(pcre2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(sodium REQUIRED IMPORTED_TARGET libsodium)
