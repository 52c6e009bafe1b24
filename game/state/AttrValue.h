#pragma once
// A boxed attribute value and the attribute dictionary that holds them.
//
// Arrays, queues and records are held by shared pointer: the property caches
// of UserData share them with the store, so a change inside one (an array
// slot, a dequeued item, a record field) is in the store without a set.
// Records whose types belong to other modules (board snapshot, lucky energy,
// cash-out rules) are kept as OpaqueRecord: a type name plus bytes the owning
// module encodes, carried through the save file untouched.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "game/state/Account.h"
#include "game/state/CounterInfo.h"
#include "game/state/TimeInfo.h"
#include "game/state/VersionInfo.h"

namespace tumbla {

// A date-time in ticks (see GameClock); distinct from a plain 64-bit number.
struct DateTicks {
    int64_t ticks = 0;
    bool operator==(const DateTicks&) const = default;
};

struct OpaqueRecord {
    std::string typeName;  // e.g. "SceneData"
    std::string bytes;     // the owner's encoding
    bool operator==(const OpaqueRecord&) const = default;
};

using IntArray = std::shared_ptr<std::vector<int32_t>>;
using IntQueue = std::shared_ptr<std::deque<int32_t>>;

// std::monostate is "nothing": a key that is present and holds no value.
using AttrValue =
    std::variant<std::monostate, int32_t, int64_t, float, double, bool, std::string, DateTicks, IntArray,
                 IntQueue, std::shared_ptr<Account>, std::shared_ptr<CounterInfo>, std::shared_ptr<TimeInfo>,
                 std::shared_ptr<VersionInfo>, std::shared_ptr<OpaqueRecord>>;

// Key number -> value. Ordered so that encodings are deterministic.
using AttrDic = std::map<int32_t, AttrValue>;

// Deep equality (pointees compared, not pointers).
bool AttrValueEquals(const AttrValue& a, const AttrValue& b);
bool AttrDicEquals(const AttrDic& a, const AttrDic& b);

}  // namespace tumbla
