# Helpers that keep the layers apart.
#
# Every layer (engine, services, game, devserver) gets an include root in the
# build tree that holds a single link, "<layer>", to its source folder. A
# module's public include path is its own layer's root, so code includes
# "engine/core/GameObject.h" and can only see the layers it links against:
# an arrow the design does not allow fails to compile.

set(TUMBLA_INCLUDE_ROOT "${CMAKE_BINARY_DIR}/include")

function(tumbla_add_layer layer)
  set(root "${TUMBLA_INCLUDE_ROOT}/${layer}")
  file(MAKE_DIRECTORY "${root}")
  if(NOT EXISTS "${root}/${layer}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${layer}" "${root}/${layer}" SYMBOLIC)
  endif()
  add_library(tumbla_${layer} INTERFACE)
  target_include_directories(tumbla_${layer} INTERFACE "${root}")
endfunction()

# Compiler flags shared by every target we build.
function(tumbla_target_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(TUMBLA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TUMBLA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# The headers nearly every source of ours parses: the JSON library (through
# the templates and the records), glm (through the transforms) and the
# standard containers. Compiled once per target instead of once per source.
set(TUMBLA_PCH_HEADERS
  <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory> <optional>
  <string> <string_view> <unordered_map> <utility> <vector>
  <glm/glm.hpp> <nlohmann/json.hpp>)
# A target with fewer sources than this gains less than its header costs.
set(TUMBLA_PCH_MIN_SOURCES 3)

# tumbla_target_pch(<target> [extra headers...]): precompiles the common
# headers, and the extra ones (a library a target's own headers include), for
# a target of TUMBLA_PCH_MIN_SOURCES C++ sources or more.
function(tumbla_target_pch target)
  if(NOT TUMBLA_PCH)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "_folders\\.cpp$")
  list(LENGTH sources count)
  if(count LESS TUMBLA_PCH_MIN_SOURCES)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${TUMBLA_PCH_HEADERS} ${ARGN})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Without a time stamp in the header, ccache can reuse what it compiled.
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# tumbla_target_unity(<target>): under TUMBLA_UNITY the target's sources are
# compiled in batches of TUMBLA_UNITY_BATCH (the engine's, services' and
# stand-in servers' modules and every test program). Sources that name something at
# file scope that another source of their target names too are compiled on
# their own: cmake/TumblaUnitySkip.cmake lists them.
function(tumbla_target_unity target)
  if(TUMBLA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TUMBLA_UNITY_BATCH})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # gcc warns about a class whose member or base comes from an anonymous
      # namespace of an included file; a unity batch includes every source,
      # so each test fixture would trip it. The usual builds keep the warning
      # (it is meant for headers).
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt,
# so modules can be added without editing their parent.
function(tumbla_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# tumbla_add_module(<name> LAYER <layer> SOURCES ... [DEPS ...] [PRIVATE_LIBS ...])
# Creates static library tumbla_<name>, adds it to the layer's aggregate target.
# DEPS are other tumbla targets (public); PRIVATE_LIBS are third-party
# libraries wrapped by this module and hidden from its users; PCH names extra
# headers to precompile (see tumbla_target_pch).
function(tumbla_add_module name)
  cmake_parse_arguments(M "" "LAYER" "SOURCES;DEPS;PRIVATE_LIBS;PUBLIC_LIBS;PCH" ${ARGN})
  if(NOT M_LAYER)
    message(FATAL_ERROR "tumbla_add_module(${name}): LAYER is required")
  endif()
  add_library(tumbla_${name} STATIC ${M_SOURCES})
  target_include_directories(tumbla_${name} PUBLIC "${TUMBLA_INCLUDE_ROOT}/${M_LAYER}")
  target_link_libraries(tumbla_${name} PUBLIC ${M_DEPS} ${M_PUBLIC_LIBS} PRIVATE ${M_PRIVATE_LIBS})
  tumbla_target_flags(tumbla_${name})
  tumbla_target_pch(tumbla_${name} ${M_PCH})
  # The game layer's sources are not batched: many of them keep file-scope
  # helpers under the same names (kTag, State, S()), which would clash.
  if(NOT M_LAYER STREQUAL "game")
    tumbla_target_unity(tumbla_${name})
  endif()
  target_link_libraries(tumbla_${M_LAYER} INTERFACE tumbla_${name})
endfunction()

# tumbla_add_test(<name> [TIMEOUT SECONDS] SOURCES ... LIBS ... [PROPERTIES NAME VALUE ...])
# A GoogleTest executable; each test case is registered with CTest. Its main
# (tests/support/TestMain.cpp) points TUMBLA_DATA_DIR at a scratch folder so
# nothing touches the user's real data, TUMBLA_ASSET_DIR at the built assets,
# and sets SDL_AUDIODRIVER=dummy and TZ=UTC unless the caller set them. Tests
# that need their own folder make one (test::TempDir).
function(tumbla_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  # The shared main is compiled once (tests/support) and linked as an object,
  # so it always wins over any other main (GTest::gtest_main) a test links;
  # the folders it names come from a two-line source written per program.
  set(dirs "${CMAKE_CURRENT_BINARY_DIR}/${name}_folders.cpp")
  file(CONFIGURE OUTPUT "${dirs}" CONTENT [=[
// Written by the build: the folders the shared test main points the program at.
namespace tumbla::test {
extern const char* const kTestDataDir;
extern const char* const kTestAssetDir;
const char* const kTestDataDir = "@CMAKE_BINARY_DIR@/test-data/@name@/";
const char* const kTestAssetDir = "@CMAKE_BINARY_DIR@/assets";
}  // namespace tumbla::test
]=] @ONLY)
  set_source_files_properties("${dirs}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  add_executable(${name} ${T_SOURCES} "${dirs}" $<TARGET_OBJECTS:tumbla_test_main>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} tumbla_test_support GTest::gtest)
  target_compile_definitions(${name} PRIVATE
    TUMBLA_TEST_DATA_DIR="${CMAKE_BINARY_DIR}/test-data/${name}/"
    TUMBLA_TEST_ASSET_DIR="${CMAKE_BINARY_DIR}/assets")
  tumbla_target_flags(${name})
  tumbla_target_pch(${name} <gtest/gtest.h>)
  tumbla_target_unity(${name})
  if(TUMBLA_FUZZ)
    # The fuzzers' coverage feedback is for the modules they drive; a test
    # program's own code does not need it.
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # NO_PRETTY_VALUES: a parameterised test keeps its generated name instead
  # of the printed parameter (a byte dump for a struct).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES TIMEOUT ${T_TIMEOUT} ${T_PROPERTIES})
endfunction()

# tumbla_add_bench(<name> SOURCES ... LIBS ...)
function(tumbla_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  tumbla_target_flags(${name})
endfunction()

# Every target defined in `dir` and its subfolders, into `out`.
function(tumbla_targets_under dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tumbla_targets_under("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The tumbla targets `target` links, directly or through others, into `out`.
function(tumbla_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    get_target_property(libs ${t} INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${t} LINK_LIBRARIES)
      if(own)
        list(APPEND libs ${own})
      endif()
    endif()
    foreach(l IN LISTS libs)
      if(l MATCHES "^tumbla" AND TARGET ${l})
        list(APPEND todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Under TUMBLA_FUZZ every module is compiled with the fuzzers' coverage
# feedback; only the code a fuzz target links needs it. The other modules,
# the programs and the test programs (tumbla_add_test) go without.
function(tumbla_fuzz_coverage_only_where_fuzzed)
  tumbla_targets_under("${PROJECT_SOURCE_DIR}" all)
  set(fuzzed "")
  foreach(t IN LISTS all)
    if(t MATCHES "^fuzz_")
      tumbla_link_closure(${t} closure)
      list(APPEND fuzzed ${closure})
    endif()
  endforeach()
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR t IN_LIST fuzzed)
      continue()
    endif()
    get_target_property(opts ${t} COMPILE_OPTIONS)
    if(NOT "-fno-sanitize=fuzzer-no-link" IN_LIST opts)
      target_compile_options(${t} PRIVATE -fno-sanitize=fuzzer-no-link)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES fuzzed)
  list(LENGTH fuzzed n)
  message(STATUS "Fuzzer coverage feedback on the ${n} targets the fuzz targets link")
endfunction()
