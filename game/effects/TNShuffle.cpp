/*
 * Keeps one generator for the whole process, made on first use unless Seed came first; Seed and
 * ResetForTests destroy the old one, so no reference may outlive them.
 */
#include "game/effects/TNShuffle.h"

#include <memory>

namespace tumbla {

namespace {
std::unique_ptr<SeededRandom>& Holder() {
    static std::unique_ptr<SeededRandom> generator;
    return generator;
}
}  // namespace

SeededRandom& TNShuffle::Generator() {
    if (!Holder()) Holder() = std::make_unique<SeededRandom>();
    return *Holder();
}

void TNShuffle::Seed(std::int32_t seed) { Holder() = std::make_unique<SeededRandom>(seed); }

void TNShuffle::ResetForTests() { Holder().reset(); }

}  // namespace tumbla
