/*
 * Turns calls on a handle into reads and writes of the TweenNode behind it. Instance methods
 * resolve slot index and generation through Node() on every call, so on a stale handle setters
 * return the handle untouched and queries give false or 0. Plain settings go straight into the
 * node, while whatever jumps values, ends a tween or edits a timeline is passed to the
 * TweenManager. The static functions take a target or nothing and let the manager walk its
 * top-level tweens. Sequence building works through two node fields: duration is where the next
 * append lands, and lastAddedStart is where a join lands.
 */
#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/tween/AnimationCurve.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenNode.h"

namespace tumbla {

namespace {
TweenManager& Manager() { return TweenManager::Instance(); }
}  // namespace

TweenNode* Tween::Node() const { return Manager().Resolve(index, generation); }

bool Tween::IsActive() const { return Node() != nullptr; }

// A tween still waiting out its delay counts as playing, since just the pause flag and completion
// are tested.
bool Tween::IsPlaying() const {
    TweenNode* n = Node();
    return n && n->playing && !n->complete;
}

bool Tween::IsComplete() const {
    TweenNode* n = Node();
    return n && n->complete;
}

float Tween::Duration() const {
    TweenNode* n = Node();
    return n ? n->duration : 0.0f;
}

int Tween::CompletedLoops() const {
    TweenNode* n = Node();
    if (!n) return 0;
    // A finished tween reports its configured count, so SetLoops(3) gives 3; the max keeps the
    // endless marker -1 from leaking out as a count.
    return n->complete ? std::max(1, n->loops) : n->loop;
}

float Tween::Elapsed() const {
    TweenNode* n = Node();
    return n ? n->pos : 0.0f;
}

Tween& Tween::SetEase(Ease ease) { return SetEase(ease, kEaseUnset, kEaseUnset); }
Tween& Tween::SetEase(Ease ease, float overshoot) { return SetEase(ease, overshoot, kEaseUnset); }

// The shorter overloads pass NaN here, so they also wipe an overshoot or period set earlier. The
// curve has to be dropped because a set curve wins over the type.
Tween& Tween::SetEase(Ease ease, float overshoot, float period) {
    if (TweenNode* n = Node()) {
        n->ease.type = ease;
        n->ease.overshoot = overshoot;
        n->ease.period = period;
        n->ease.curve.reset();
    }
    return *this;
}

Tween& Tween::SetEase(std::shared_ptr<const AnimationCurve> curve) {
    // The stored type stays, so passing a null curve falls back to it.
    if (TweenNode* n = Node()) n->ease.curve = std::move(curve);
    return *this;
}

// Copies the curve, so the caller's object may change or go away afterwards.
Tween& Tween::SetEase(const AnimationCurve& curve) { return SetEase(std::make_shared<const AnimationCurve>(curve)); }

Tween& Tween::SetDelay(float seconds) {
    if (TweenNode* n = Node()) {
        n->delay = std::max(0.0f, seconds);
        // Once OnStart has fired the running pass is not sent back to waiting; the new delay then
        // counts from the next Restart.
        if (!n->startFired) n->delayDone = n->delay <= 0.0f;
    }
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (TweenNode* n = Node()) {
        // -1 is kept as the endless marker, while 0 and -5 both become 1.
        n->loops = (count == 0 || count < -1) ? 1 : count;
        n->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(TweenTime clock) {
    if (TweenNode* n = Node()) n->clock = clock;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (TweenNode* n = Node()) n->autoKill = autoKill;
    return *this;
}

Tween& Tween::SetRelative() {
    if (TweenNode* n = Node()) n->valueMode = ValueMode::Relative;
    return *this;
}

Tween& Tween::SetSpeedBased() {
    // Has to come before From(), which captures the values and turns speed into seconds on the
    // spot; after that the flag is refused.
    if (TweenNode* n = Node(); n && !n->captured && !n->isSequence) n->speedBased = true;
    return *this;
}

Tween& Tween::SetTarget(ObjectHandle target) {
    if (TweenNode* n = Node()) {
        n->hasTarget = true;
        n->target = target;
        // Component 0 clears a component binding made earlier, leaving the tween tied to the
        // object alone.
        n->targetComponent = 0;
    }
    return *this;
}

Tween& Tween::SetTarget(ObjectHandle target, uint64_t componentId) {
    if (TweenNode* n = Node()) {
        n->hasTarget = true;
        n->target = target;
        n->targetComponent = componentId;
    }
    return *this;
}

Tween& Tween::SetTimeScale(float scale) {
    if (TweenNode* n = Node()) n->timeScale = std::max(0.0f, scale);
    return *this;
}

Tween& Tween::From(ValueMode mode) {
    if (TweenNode* n = Node()) Manager().ApplyFrom(*n, mode);
    return *this;
}

Tween& Tween::OnStart(TweenCallback fn) {
    if (TweenNode* n = Node()) n->onStart = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(TweenCallback fn) {
    if (TweenNode* n = Node()) n->onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnStepComplete(TweenCallback fn) {
    if (TweenNode* n = Node()) n->onStepComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(TweenCallback fn) {
    if (TweenNode* n = Node()) n->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnKill(TweenCallback fn) {
    if (TweenNode* n = Node()) n->onKill = std::move(fn);
    return *this;
}

void Tween::Play() {
    if (TweenNode* n = Node()) n->playing = true;
}
void Tween::Pause() {
    if (TweenNode* n = Node()) n->playing = false;
}
void Tween::TogglePause() {
    if (TweenNode* n = Node()) n->playing = !n->playing;
}
void Tween::Restart() {
    if (TweenNode* n = Node()) Manager().Restart(*n);
}
void Tween::Complete() {
    if (TweenNode* n = Node()) Manager().Complete(*n);
}
void Tween::Kill(KillMode mode) {
    if (TweenNode* n = Node()) Manager().Kill(*n, mode);
}

int Tween::Kill(ObjectHandle target, KillMode mode) { return Manager().KillTarget(target, mode); }

int Tween::Complete(ObjectHandle target) {
    // The count covers every match, including endless or already complete tweens that Complete
    // leaves as they are.
    return Manager().ForTarget(target, [](TweenNode& n) { TweenManager::Instance().Complete(n); });
}

int Tween::Pause(ObjectHandle target) {
    return Manager().ForTarget(target, [](TweenNode& n) { n.playing = false; });
}

int Tween::Play(ObjectHandle target) {
    return Manager().ForTarget(target, [](TweenNode& n) { n.playing = true; });
}

bool Tween::IsTweening(ObjectHandle target) {
    // The empty callback makes this a pure count. A tween nested in a sequence is not found by its
    // own target, as it has left the top-level list.
    return Manager().ForTarget(target, [](TweenNode&) {}) > 0;
}

// Sequences count as one, and tweens created by an OnKill callback during the walk survive it.
int Tween::KillAll() {
    TweenManager& m = Manager();
    int n = 0;
    m.ForEachTop([&](TweenNode& node) {
        m.Kill(node, KillMode::Stop);
        ++n;
    });
    return n;
}

// ---- Sequence ------------------------------------------------------------

Sequence& Sequence::Append(Tween tween) {
    if (TweenNode* n = Node()) Manager().AddToSequence(*n, n->duration, tween, "Append");
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    // lastAddedStart includes the previous tween's own delay, so a join lines up with the moment
    // that tween begins moving.
    if (TweenNode* n = Node()) Manager().AddToSequence(*n, n->lastAddedStart, tween, "Join");
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween tween) {
    if (TweenNode* n = Node()) Manager().AddToSequence(*n, atSeconds, tween, "Insert");
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback fn) {
    if (TweenNode* n = Node()) Manager().AddCallback(*n, n->duration, std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, TweenCallback fn) {
    if (TweenNode* n = Node()) Manager().AddCallback(*n, atSeconds, std::move(fn));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // lastAddedStart stays put: after a 0.5 s tween and a 1 s interval, Append lands at 1.5 while
    // Join still lands at 0.
    if (TweenNode* n = Node(); n && !n->captured) n->duration += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    TweenNode* n = Node();
    if (!n || n->captured) return *this;
    seconds = std::max(0.0f, seconds);
    for (SequenceItem& item : n->items) item.start += seconds;
    n->duration += seconds;
    // The join anchor shifts with the items, otherwise a later Join would land `seconds` too
    // early.
    n->lastAddedStart += seconds;
    return *this;
}

}  // namespace tumbla
