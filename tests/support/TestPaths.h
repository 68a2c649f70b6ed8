#pragma once

// Where the source tree's fixtures and the demo content live. Only TestPaths.cpp carries the
// checkout's absolute paths, so every other test file compiles to the same bytes in any
// checkout and the shared compiler cache serves them all.
namespace testpaths {
const char* Fixtures();
const char* Content();
}  // namespace testpaths
