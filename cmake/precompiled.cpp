// Gives the precompiled headers a source file to be built with; see targets.cmake.
