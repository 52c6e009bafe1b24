#pragma once
// Gives a test binary the environment CTest is meant to give it, for the
// variables that are not set yet: the built asset folder and the dummy audio
// driver. Lets the binaries also run by hand. Include from one file per test.

#include <cstdlib>

#ifndef TUMBLA_BUILT_ASSET_DIR
#error "the test's CMakeLists must define TUMBLA_BUILT_ASSET_DIR"
#endif

namespace tumbla::test {

inline const bool builtAssetEnvironment = [] {
    setenv("TUMBLA_ASSET_DIR", TUMBLA_BUILT_ASSET_DIR, 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

}  // namespace tumbla::test
