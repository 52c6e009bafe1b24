#pragma once
// A door: one small interface through which a subsystem asks for something
// another part of the program provides. The interface's own methods are the
// harmless defaults (do nothing, answer "no" / 0), so the caller runs alone
// in tests and tools; the provider installs its implementation at its own
// start-up. Each door has its own slot: installing one never touches another.
//
//   class BoardSoundDoor : public Door<BoardSoundDoor> {
//   public:
//       virtual void PlayEffect(const std::string& /*path*/) {}
//   };
//   BoardSoundDoor::Install(std::make_unique<MySound>());
//   BoardSoundDoor::Get().PlayEffect("sounds/gain");
//
// Main thread only.

#include <memory>

namespace tumbla {

template <class D>
class Door {
public:
    virtual ~Door() = default;

    // The installed implementation, or the defaults when none is.
    static D& Get() {
        std::unique_ptr<D>& slot = Slot();
        return slot ? *slot : Defaults();
    }
    // Replaces the implementation (an empty pointer brings the defaults back).
    static void Install(std::unique_ptr<D> door) { Slot() = std::move(door); }
    static void Reset() { Slot().reset(); }
    // The installed implementation, nullptr when the defaults answer.
    static D* Installed() { return Slot().get(); }

private:
    static std::unique_ptr<D>& Slot() {
        static std::unique_ptr<D> slot;
        return slot;
    }
    static D& Defaults() {
        static D defaults;
        return defaults;
    }
};

}  // namespace tumbla
