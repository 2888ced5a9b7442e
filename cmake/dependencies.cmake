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
pkg_check_modules(libcurl REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(lua REQUIRED IMPORTED_TARGET lua5.2-c++)
# The interpreter is linked from its archive, in which some calls are renamed to the host's own
# (cmake/lua_host_archive.cmake says which and why).
find_library(QUORVEL_LUA_ARCHIVE liblua5.2-c++.a HINTS ${lua_LIBRARY_DIRS} REQUIRED)
set(QUORVEL_LUA_RENAMED "${PROJECT_BINARY_DIR}/lua/liblua5.2-host.a")
add_custom_command(OUTPUT "${QUORVEL_LUA_RENAMED}"
    COMMAND ${CMAKE_COMMAND} -D "ARCHIVE=${QUORVEL_LUA_ARCHIVE}" -D "OUTPUT=${QUORVEL_LUA_RENAMED}"
            -D "WORK=${PROJECT_BINARY_DIR}/lua/members" -D "OBJCOPY=${CMAKE_OBJCOPY}" -D "OBJDUMP=${CMAKE_OBJDUMP}"
            -D "AR=${CMAKE_AR}"
            -D "NM=${CMAKE_NM}" -P "${PROJECT_SOURCE_DIR}/cmake/lua_host_archive.cmake"
    DEPENDS "${QUORVEL_LUA_ARCHIVE}" "${PROJECT_SOURCE_DIR}/cmake/lua_host_archive.cmake"
    VERBATIM)
add_custom_target(lua_host_archive DEPENDS "${QUORVEL_LUA_RENAMED}")
add_library(quorvel_lua INTERFACE)
target_include_directories(quorvel_lua INTERFACE ${lua_INCLUDE_DIRS})
target_link_libraries(quorvel_lua INTERFACE "${QUORVEL_LUA_RENAMED}" ${CMAKE_DL_LIBS} m)
add_dependencies(quorvel_lua lua_host_archive)
pkg_check_modules(pcre2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(sodium REQUIRED IMPORTED_TARGET libsodium)
# The server's allocator: its threads free much of what others made (a request's frame, a game worked out ahead, a
# reply), where glibc's malloc takes the lock of the arena that made it and this one frees into the thread's own cache.
pkg_check_modules(jemalloc REQUIRED IMPORTED_TARGET jemalloc)
