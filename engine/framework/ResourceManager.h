#pragma once
// Component front of the resource lookup (Resources in engine/core/Template.h):
// templates and text assets by path over the built asset folder.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Template.h"

namespace tumbla {

class ResourceManager : public Component {
public:
    // The template at `assetname` ("UIPanel/UIMainPanel"), parsed once and
    // cached; nullptr (logged) when missing.
    std::shared_ptr<const ObjectTemplate> LoadAsset(const std::string& assetname) const {
        return Resources::LoadTemplate(assetname);
    }
    // A text asset; the path carries its extension ("config/rules.json").
    std::optional<std::string> LoadTextAsset(const std::string& path) const { return Resources::LoadText(path); }
    // Drops the cached template; objects made from it live on.
    void UnloadAsset(const std::string& assetname) const { Resources::Unload(assetname); }
};

}  // namespace tumbla
