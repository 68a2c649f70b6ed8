# Flags every target of ours carries. Float results must match across builds, so no contraction
# into fused multiply-adds and no fast-math anywhere (tests and benchmarks included).
add_library(game_flags INTERFACE)
target_compile_options(game_flags INTERFACE
  -Wall -Wextra -Werror
  -ffp-contract=off
  -fno-fast-math
)

add_compile_options(-ffp-contract=off)

# g++ 12 at -O3 (Release) reports impossible overlaps in std::string's "literal" + string (a known false
# positive of its -Wrestrict); with warnings as errors it would fail Release builds of sound code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(game_flags INTERFACE $<$<CONFIG:Release>:-Wno-restrict>)
endif()

# lld links the large sanitizer test programs in a fraction of the default linker's time; where it
# is missing, the default linker builds the same programs.
find_program(GAME_LLD ld.lld)
if(GAME_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld GAME_LINKER_LLD)
  if(GAME_LINKER_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(GAME_SANITIZE OR GAME_FUZZ)
  # The sanitizer and fuzz trees are built on every CI run and read only for stack traces: line
  # tables are all a report needs, and -O1 is the sanitizers' own advice. Together they halve the
  # compile time and cut the trees' size to a third.
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG" CACHE STRING "" FORCE)
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG" CACHE STRING "" FORCE)
endif()

if(GAME_SANITIZE)
  # GCC's "undefined" set leaves out float-cast-overflow; add it. Division by zero in floats is
  # relied on (IEEE infinities), so float-divide-by-zero stays off.
  set(GAME_SAN_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${GAME_SAN_FLAGS})
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(GAME_FUZZ)
  # clang 14 cannot compile a coroutine under fuzzer coverage with -fsanitize=function ("Cannot
  # represent a difference across sections"); that one check is left out of the fuzz tree.
  # Undefined behaviour ends the run like a crash, so a fuzz run cannot pass over it.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# game_module(NAME SOURCES... [DEPS targets...] [SYSTEM_DEPS libs...]): one library target per area.
# An area with no sources yet is an interface target, so its dependants can already name it.
function(game_module name)
  cmake_parse_arguments(GM "" "" "SOURCES;DEPS;SYSTEM_DEPS" ${ARGN})
  if(GM_SOURCES)
    add_library(${name} STATIC ${GM_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${GM_DEPS} ${GM_SYSTEM_DEPS} PRIVATE game_flags)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${GM_DEPS} ${GM_SYSTEM_DEPS})
  endif()
endfunction()
