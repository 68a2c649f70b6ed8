/*
 * Turns two path macros, fixed at compile time, into functions.
 */
#include "TestPaths.h"

namespace testpaths {
const char* Fixtures() { return TESTPATHS_FIXTURES; }
const char* Content() { return TESTPATHS_CONTENT; }
}  // namespace testpaths
