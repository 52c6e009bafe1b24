#pragma once
// Social login: the app-activation part the start-up needs (the profile
// login joins with the account panels). The stand-in records each
// activation as a JSON line in <data>/social.jsonl.

#include <functional>

namespace tumbla {

class ISocialSdk {
public:
    virtual ~ISocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    // `onInitComplete` runs once the SDK is ready (at once for the stand-in).
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual void ActivateApp() = 0;
};

class SocialStandIn final : public ISocialSdk {
public:
    static constexpr const char* kEventsFile = "social.jsonl";

    bool IsInitialized() const override { return initialized; }
    void Init(std::function<void()> onInitComplete) override;
    void ActivateApp() override;
    int Activations() const { return activations; }

private:
    bool initialized = false;
    int activations = 0;
};

}  // namespace tumbla
