/*
 * Hands out Image ids from one process-wide atomic counter, starting at 1.
 */
#include "engine/base/Image.h"

#include <atomic>

namespace tumbla {

std::uint64_t Image::NextId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

}  // namespace tumbla
