#pragma once
// Registers the scene graphics components with the ComponentRegistry under
// their template names: "Camera" (SceneCamera), "Light", "MeshRenderer",
// "SpriteRenderer", "ParticleSystem". Call once at start-up (EngineApp does)
// and again after ComponentRegistry::ResetForTests.

namespace tumbla {

void RegisterGraphicsComponents();

}  // namespace tumbla
