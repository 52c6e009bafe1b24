#pragma once
// Encodes an attribute dictionary as the save-file payload (protobuf, see
// attribute_store.proto) and back. Unknown fields from a newer game are
// skipped; a value of a kind this build does not know is dropped with a log
// line rather than failing the whole store.

#include <optional>
#include <string>
#include <string_view>

#include "game/state/AttrValue.h"

namespace tumbla {

struct AttributeCodec {
    static std::string Encode(const AttrDic& dic);
    // Nothing when the payload is not a valid encoding.
    static std::optional<AttrDic> Decode(std::string_view payload);
};

}  // namespace tumbla
