#pragma once
// Something that lives in a pool: "in use" (isRecycled false, OnShow called
// when taken) or "cached" (isRecycled true, OnRecycle called when handed
// back). Shared by the plain-object pools of the game and the scene-object
// pools of the engine, so one item type can be used with either.

namespace tumbla {

class IRecycleable {
public:
    virtual ~IRecycleable() = default;
    virtual bool isRecycled() const = 0;
    virtual void isRecycled(bool value) = 0;
    // Taken from the pool.
    virtual void OnShow() = 0;
    // Handed back (also when the pool refuses the item).
    virtual void OnRecycle() = 0;
    // Pushes the item into the pool it belongs to.
    virtual void ReturnToPool() = 0;
    // The pool is being destroyed with this item cached.
    virtual void Destory() = 0;
};

}  // namespace tumbla
