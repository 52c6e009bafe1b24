#include "game/localserver/RealtimeClock.h"

#include <chrono>

namespace tumbla::ShadowServer {
namespace {

std::function<double()>& Source() {
    static std::function<double()> source;
    return source;
}

}  // namespace

double RealtimeClock::Seconds() {
    if (Source()) return Source()();
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void RealtimeClock::SetSourceForTests(std::function<double()> source) {
    Source() = std::move(source);
}

void RealtimeClock::ResetForTests() {
    Source() = nullptr;
}

}  // namespace tumbla::ShadowServer
