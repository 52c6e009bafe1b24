#pragma once
// Panel templates with shared pieces. A panel file is an object template
// (engine/core/Template.h) in which any node may say
//   { "use": "Common/CloseBtn", "name": "closeBtn", "rect": { ... } }
// to start from the template "UIPanel/Common/CloseBtn": the node's own keys
// replace the piece's keys, except "children", which are added after the
// piece's children. Pieces may use other pieces (at most 8 deep).

#include <memory>
#include <string>

namespace tumbla {

struct ObjectTemplate;

namespace PanelTemplates {

// Whether the resource `path` ("UIPanel/UINetPanel") has a file.
bool Exists(const std::string& path);
// The expanded, parsed template; nullptr with one error line when it is
// missing or malformed. Parsed once, then cached.
std::shared_ptr<const ObjectTemplate> Load(const std::string& path);
void ResetForTests();

}  // namespace PanelTemplates

}  // namespace tumbla
