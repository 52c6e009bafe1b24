/*
 * Ties the component names used in templates to the C++ classes behind them.
 */
#include "engine/graphics/GraphicsComponents.h"

#include "engine/core/Template.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/graphics/SpriteRenderer.h"

namespace tumbla {

void RegisterGraphicsComponents() {
    // Here the registered name differs from the class name, so templates must say "Camera", not
    // "SceneCamera".
    ComponentRegistry::Register<SceneCamera>("Camera");
    ComponentRegistry::Register<Light>("Light");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
}

}  // namespace tumbla
