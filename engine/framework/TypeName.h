#pragma once
// Readable class names for generated object names ("MonoPoolManager_Singleton").

#include <string>
#include <typeinfo>

namespace tumbla {

// The unqualified class name of `type` ("tumbla::Foo" -> "Foo").
std::string ShortTypeName(const std::type_info& type);

template <class T>
std::string ShortTypeName() {
    return ShortTypeName(typeid(T));
}

}  // namespace tumbla
