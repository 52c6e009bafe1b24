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
