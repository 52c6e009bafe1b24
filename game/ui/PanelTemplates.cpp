/*
 * Turns a panel's JSON into a parsed object template by splicing in the pieces named by "use", and
 * keeps the result in one cache shared by the whole process. Load looks in the cache first, then
 * reads the file, expands the tree in place and parses it. A failure at any of these steps gives
 * nullptr and is not cached, so the next Load of that path tries again.
 */
#include "game/ui/PanelTemplates.h"

#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Template.h"
#include "game/foundation/Log.h"

namespace tumbla {

namespace {

constexpr const char* kTag = "PanelTemplates";
constexpr int kMaxDepth = 8;
constexpr const char* kPieceFolder = "UIPanel/";

std::map<std::string, std::shared_ptr<const ObjectTemplate>>& Cache() {
    static std::map<std::string, std::shared_ptr<const ObjectTemplate>> cache;
    return cache;
}

std::optional<nlohmann::json> ReadJson(const std::string& path) {
    std::optional<std::string> text = Resources::LoadText(path + ".json");
    if (!text) return std::nullopt;
    // With exceptions switched off, a syntax error comes back as a discarded value, which the next
    // test catches.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::E(kTag, "{0} is not a JSON object", path);
        return std::nullopt;
    }
    return doc;
}

// Rewrites `node` in place. `depth` grows with each level of children as well as with each piece,
// so a "use" is accepted at depth 7 and refused at depth 8. The limit also ends a piece that uses
// itself.
bool Expand(nlohmann::json& node, int depth, const std::string& source) {
    if (!node.is_object()) return true;
    if (auto use = node.find("use"); use != node.end()) {
        if (!use->is_string() || depth >= kMaxDepth) {
            Log::E(kTag, "{0}: bad or too deep \"use\"", source);
            return false;
        }
        const std::string piecePath = kPieceFolder + use->get<std::string>();
        std::optional<nlohmann::json> piece = ReadJson(piecePath);
        if (!piece) {
            Log::E(kTag, "{0}: no piece {1}", source, piecePath);
            return false;
        }
        // The piece is expanded before the merge, so no "use" of its own is left in it. The node's
        // children are appended unexpanded and get their turn in the loop at the end.
        if (!Expand(*piece, depth + 1, piecePath)) return false;
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (it.key() == "use") continue;
            if (it.key() == "children" && it->is_array()) {
                nlohmann::json& kids = (*piece)["children"];
                // Indexing creates a null entry when the piece has no children, so it is made an
                // array before anything is appended.
                if (!kids.is_array()) kids = nlohmann::json::array();
                for (const nlohmann::json& c : *it) kids.push_back(c);
                continue;
            }
            (*piece)[it.key()] = *it;
        }
        node = std::move(*piece);
    }
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array()) {
        for (nlohmann::json& c : *kids)
            if (!Expand(c, depth + 1, source)) return false;
    }
    return true;
}

}  // namespace

bool PanelTemplates::Exists(const std::string& path) {
    const std::string file = Resources::FileFor(path);
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

std::shared_ptr<const ObjectTemplate> PanelTemplates::Load(const std::string& path) {
    if (auto it = Cache().find(path); it != Cache().end()) return it->second;
    if (!Exists(path)) {
        Log::E(kTag, "no template {0}", path);
        return nullptr;
    }
    std::optional<nlohmann::json> doc = ReadJson(path);
    if (!doc || !Expand(*doc, 0, path)) return nullptr;
    std::shared_ptr<const ObjectTemplate> parsed = ParseObjectTemplate(*doc, path);
    if (parsed) Cache()[path] = parsed;
    return parsed;
}

void PanelTemplates::ResetForTests() { Cache().clear(); }

}  // namespace tumbla
