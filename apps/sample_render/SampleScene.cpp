/*
 * Builds a demo scene in code and turns it into a RenderFrame on request. The constructor paints
 * the textures, places coins, pins and table parts, starts the particle burst and aims the camera.
 * After that, Update moves the clock and the particles, DropCoin appends to the coin batch, and
 * Fill copies the scene into the frame before BuildUi appends the canvas draws in order. Fill also
 * sets the field of view, so DropCoin maps a tap through the view of the last filled frame.
 */
#include "SampleScene.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Camera.h"
#include "engine/render/MeshData.h"

namespace tumbla::sample {

namespace {

using Pixel = glm::vec4;

ImagePtr Paint(int w, int h, const auto& shader) {
    auto image = std::make_shared<Image>();
    image->width = w;
    image->height = h;
    image->rgba.resize(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The shader is sampled at pixel centres, so u and v never reach 0 or 1 exactly.
            // Clamping first keeps the cast to a byte in range; the cast cuts off fractions, so
            // 0.5 becomes 127.
            Pixel p = glm::clamp(shader((x + 0.5f) / w, (y + 0.5f) / h), Pixel(0.0f), Pixel(1.0f));
            for (int c = 0; c < 4; ++c)
                image->rgba[static_cast<size_t>((y * w + x) * 4 + c)] =
                    static_cast<std::uint8_t>(p[c] * 255.0f);
        }
    }
    return image;
}

float RoundedBox(float u, float v, float size, float radius) {
    // Signed distance (in uv) to a rounded square of half size `size`.
    glm::vec2 q = glm::abs(glm::vec2(u - 0.5f, v - 0.5f)) - glm::vec2(size - radius);
    // The first term measures distance outside the inner square, the second depth inside it, and
    // taking off the radius rounds the corners. With size 0.48 and radius 0.2, the centre gives
    // -0.28 - 0.2 = -0.48, and u = 0.98 at mid height gives 0, the edge.
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

}  // namespace

SampleScene::SampleScene(Renderer* renderer, SceneOptions o) : options(o) {
    coinTexture = Paint(64, 64, [](float u, float v) {
        float r = glm::length(glm::vec2(u - 0.5f, v - 0.5f)) * 2.0f;
        float ring = r > 0.78f && r < 0.9f ? 0.75f : 1.0f;
        // The absolute sine of 2.5 times the angle repeats every 72 degrees, which makes five
        // petals reaching out to r = 0.35. It equals 1 on both sides of the atan2 jump, so no seam
        // shows.
        float star = std::abs(std::sin(std::atan2(v - 0.5f, u - 0.5f) * 2.5f)) * 0.35f > r ? 0.8f : 1.0f;
        return Pixel(glm::vec3(ring * star), 1.0f);
    });
    woodTexture = Paint(128, 128, [](float u, float v) {
        float grain = 0.85f + 0.15f * std::sin(u * 60.0f + std::sin(v * 9.0f) * 2.0f);
        return Pixel(0.55f * grain, 0.32f * grain, 0.18f * grain, 1.0f);
    });
    panelImage = Paint(64, 64, [](float u, float v) {
        float d = RoundedBox(u, v, 0.48f, 0.2f);
        if (d > 0.0f) return Pixel(0.0f);
        // The outer 0.06 of the shape is gold and the rest translucent blue.
        float edge = d > -0.06f ? 1.0f : 0.0f;
        return glm::mix(Pixel(0.16f, 0.22f, 0.45f, 0.92f), Pixel(1.0f, 0.85f, 0.3f, 1.0f), edge);
    });
    iconImage = Paint(64, 64, [](float u, float v) {
        glm::vec2 d{u - 0.5f, v - 0.5f};
        float r = glm::length(d) * 2.0f;
        if (r > 1.0f) return Pixel(0.0f);
        float a = std::atan2(d.y, d.x);
        glm::vec3 hue = 0.5f + 0.5f * glm::cos(a + glm::vec3(0.0f, 2.1f, 4.2f));
        return Pixel(glm::mix(hue, glm::vec3(1.0f), (1.0f - r) * 0.4f), 1.0f);
    });
    starImage = Paint(64, 64, [](float u, float v) {
        glm::vec2 d{u - 0.5f, v - 0.5f};
        float a = std::atan2(d.y, d.x);
        // The limit swings between 0.05 and 0.45 five times per turn, giving five points. Beyond
        // it the alpha drops to 0.6 and fades to 0 within 1/12, with the colour kept so the glow
        // stays yellow.
        float limit = 0.25f + 0.2f * std::cos(a * 5.0f);
        float r = glm::length(d);
        return r < limit ? Pixel(1.0f, 0.9f, 0.2f, 1.0f)
                         : Pixel(1.0f, 0.9f, 0.2f, std::max(0.0f, 1.0f - (r - limit) * 12.0f) * 0.6f);
    });
    checkerImage = Paint(64, 64, [](float u, float v) {
        bool on = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0;
        return on ? Pixel(0.9f, 0.3f, 0.35f, 1.0f) : Pixel(0.95f, 0.95f, 0.9f, 1.0f);
    });
    buttonImage = Paint(128, 48, [](float u, float v) {
        // The distance is taken in uv, not pixels, so on this 128 by 48 image the 0.25 corner
        // radius becomes 32 pixels across and 12 down.
        float d = RoundedBox(u * 1.0f, 0.5f + (v - 0.5f), 0.48f, 0.25f);
        if (d > 0.0f) return Pixel(0.0f);
        return Pixel(0.15f, 0.65f - v * 0.25f, 0.25f, 1.0f);
    });

    // Pin: a shaft with a ball on top, merged into one mesh.
    MeshData pin;
    mesh::Append(pin, mesh::Cylinder(0.18f, 1.6f, 12), glm::translate(glm::mat4(1.0f), {0, 0.8f, 0}));
    mesh::Append(pin, mesh::Sphere(0.32f, 8, 12), glm::translate(glm::mat4(1.0f), {0, 1.7f, 0}));
    // Without a renderer no mesh can be added: pinMesh keeps its built-in default and the coins
    // use the built-in cylinder.
    if (renderer) pinMesh = renderer->AddMesh(pin);
    // Coins are small on screen: 16 sides look round and cost a third less
    // than the 24-sided built-in cylinder on software GL.
    MeshId coinMesh = renderer ? renderer->AddMesh(mesh::Cylinder(0.5f, 1.0f, 16)) : builtin_mesh::Cylinder;

    // The fixed seed repeats the same layout on each run with the same standard library.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ux(-18.0f, 18.0f), uz(-2.0f, 32.0f), tilt(-0.15f, 0.15f),
        spin(0.0f, 6.3f);
    coins.mesh = coinMesh;
    coins.material.color = {1.0f, 0.8f, 0.25f, 1.0f};
    coins.material.texture = coinTexture;
    coins.material.specular = 0.6f;
    for (int i = 0; i < options.coins; ++i) {
        int layer = i / 150;
        // Each layer holds 150 coins, 0.45 apart for a thickness of 0.4. The first lies at 0.7,
        // the table top at 0.5 plus half a coin; coin 150 starts the next at 1.15. Braces make the
        // draws run left to right, so x always takes its random number before z.
        glm::vec3 p{ux(rng), 0.5f + 0.2f + layer * 0.45f, uz(rng)};
        glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
        m = glm::rotate(m, spin(rng), {0, 1, 0});
        m = glm::rotate(m, tilt(rng), {1, 0, 0});
        // The factors apply from right to left: the coin is scaled first, then tilted, spun and
        // moved. Scaling last in code keeps the flattening along the coin's own axis.
        coins.models.push_back(glm::scale(m, {3.2f, 0.4f, 3.2f}));
        // Colours pair with models by index, so code that adds a coin must push to both lists, as
        // DropCoin does.
        coins.colors.push_back(i % 9 == 0 ? glm::vec4(0.8f, 0.85f, 0.95f, 1.0f) : glm::vec4(1.0f));
    }
    pins.mesh = pinMesh;
    pins.material.color = {0.85f, 0.85f, 0.9f, 1.0f};
    pins.material.specular = 0.8f;
    for (int i = 0; i < options.pins; ++i) {
        int row = i / 10, col = i % 10;
        // Odd rows shift by 1.8, half the 3.6 spacing, to stagger the pins. Even rows run from
        // -16.2 to 16.2, odd ones from -14.4 to 18.
        float x = -16.2f + col * 3.6f + (row % 2 ? 1.8f : 0.0f);
        float z = -28.0f + row * 2.4f;
        pins.models.push_back(glm::translate(glm::mat4(1.0f), {x, 0.5f, z}));
    }

    MeshDraw table;
    table.mesh = builtin_mesh::Box;
    table.model = glm::scale(glm::translate(glm::mat4(1.0f), {0, 0, 0}), {40.0f, 1.0f, 70.0f});
    table.material.texture = woodTexture;
    // The repeat counts follow the 40 by 70 table, so one wood tile covers 10 by 10 units and
    // isn't stretched.
    table.material.textureScale = {4.0f, 7.0f};
    opaque.push_back(table);
    MeshDraw pusher;
    pusher.mesh = builtin_mesh::Box;
    pusher.model = glm::scale(glm::translate(glm::mat4(1.0f), {0, 2.0f, -33.0f}), {38.0f, 3.0f, 6.0f});
    pusher.material.color = {0.3f, 0.35f, 0.75f, 1.0f};
    pusher.material.specular = 0.3f;
    opaque.push_back(pusher);
    for (float side : {-1.0f, 1.0f}) {
        MeshDraw wall;
        wall.mesh = builtin_mesh::Box;
        wall.model =
            glm::scale(glm::translate(glm::mat4(1.0f), {side * 20.5f, 3.0f, 0.0f}), {1.0f, 6.0f, 70.0f});
        wall.material.color = {0.6f, 0.85f, 1.0f, 0.35f};
        wall.material.specular = 0.5f;
        transparent.push_back(wall);
    }
    MeshDraw lamp;
    lamp.mesh = builtin_mesh::Sphere;
    lamp.model = glm::scale(glm::translate(glm::mat4(1.0f), {-12.0f, 1.5f, 30.0f}), glm::vec3(2.5f));
    lamp.material.color = {1.0f, 0.2f, 0.2f, 1.0f};
    lamp.material.emissive = {0.6f, 0.1f, 0.1f};
    opaque.push_back(lamp);

    ParticleSystemDef def;
    def.bursts = {{0.0f, 80}};
    def.maxParticles = 80;
    def.lifetime = 1.2f;
    def.speed = 12.0f;
    def.speedRandom = 4.0f;
    def.coneAngle = 40.0f;
    def.gravity = {0, -20.0f, 0};
    def.startSize = 2.0f;
    def.endSize = 0.4f;
    def.startColor = {1.0f, 0.95f, 0.4f, 1.0f};
    def.endColor = {1.0f, 0.3f, 0.1f, 0.0f};
    def.looping = true;
    // The loop is longer than the 1.2 s lifetime, so the 80 particles of one burst are gone before
    // the next needs the whole maxParticles budget.
    def.duration = 1.5f;
    burst = std::make_unique<ParticleEmitter>(def);
    burst->Play();

    camera.fieldOfView = 60.0f;
    camera.position = {0.0f, 62.0f, 58.0f};
    camera.rotation = camera::LookRotation(camera.position, {0.0f, 0.0f, -2.0f});
    camera.clearColor = {0.08f, 0.08f, 0.14f, 1.0f};
}

void SampleScene::Update(float dt) {
    time += dt;
    burst->Update(dt, burstOrigin);
}

void SampleScene::DropCoin(glm::vec2 screen, glm::vec2 viewport) {
    Ray ray = camera::ScreenPointToRay(camera, viewport, screen);
    if (std::abs(ray.direction.y) < 1e-4f) return;
    // Intersects the ray with the plane y = 0.7, where the lowest coins lie. From height 62 with
    // direction.y = -0.8, t is 76.6. Nearly level rays were dropped above to avoid dividing by
    // almost zero, and a negative t means the plane is behind the camera.
    float t = (0.7f - ray.origin.y) / ray.direction.y;
    if (t < 0.0f) return;
    glm::vec3 p = ray.origin + ray.direction * t;
    coins.models.push_back(glm::scale(glm::translate(glm::mat4(1.0f), p), {3.2f, 0.4f, 3.2f}));
    coins.colors.emplace_back(1.0f);
}

void SampleScene::Fill(RenderFrame& frame, glm::vec2 size) {
    // Narrow windows widen the view so the table stays in (board camera fit).
    float ratio = size.y / std::max(1.0f, size.x);
    // The base view is 60 degrees at 720x1280 or wider. At 720x1400 the ratio 1.944 is 1.094 times
    // the base, giving 65.6 degrees; from a ratio of 2 on, 72 is used.
    camera.fieldOfView = ratio >= 2.0f ? 72.0f : 60.0f * std::max(1.0f, ratio / (1280.0f / 720.0f));
    frame.camera = camera;
    frame.light.direction = {-0.4f, -1.0f, -0.5f};
    frame.light.intensity = 0.9f;
    frame.ambient = glm::vec3(0.35f);
    frame.opaque = opaque;
    frame.transparent = transparent;
    frame.batches = {coins, pins};
    WorldSprite star;
    star.sprite.image = starImage;
    star.model = glm::scale(glm::translate(glm::mat4(1.0f), {9.0f, 9.0f, -16.0f}), glm::vec3(9.0f));
    star.billboard = true;
    frame.sprites = {star};
    // The span refers to the emitter's own particles instead of copying them, so the frame should
    // be drawn before the next Update changes them.
    frame.particles = {ParticleDraw{std::span<const Particle>(burst->Particles()), {}, BlendMode::Additive}};
    // BuildUi only appends, so a reused frame would otherwise keep the draws of the last call.
    frame.ui.clear();
    if (options.fullUi) BuildUi(frame, size);
}

void SampleScene::BuildUi(RenderFrame& frame, glm::vec2 size) {
    // Rects below are {x, y, width, height} in canvas units with y growing upward, which is why
    // the top bar starts at H - 150.
    CanvasLayout canvas = CanvasLayout::Fit(size);
    float W = canvas.size.x, H = canvas.size.y;
    auto image = [&](glm::vec4 rect, ImagePtr img) {
        UiDraw d;
        d.rect = rect;
        d.sprite.image = std::move(img);
        return d;
    };
    auto label = [&](glm::vec4 rect, std::string text, float sizePt, HorizontalAlign align) {
        UiDraw d;
        d.kind = UiDrawKind::Text;
        d.rect = rect;
        d.text = std::move(text);
        d.fontSize = sizePt;
        d.align = align;
        return d;
    };

    // Top bar: a nine-sliced panel with rich text.
    UiDraw panel = image({20, H - 150, W - 40, 130}, panelImage);
    panel.type = UiImageType::Sliced;
    panel.sprite.border = {20, 20, 20, 20};
    frame.ui.push_back(panel);
    frame.ui.push_back(label({40, H - 140, W - 200, 110},
                             "<color=#FFD700>Coins</color> <size=44>12,345</size>\n"
                             "<color=#7FFF7FCC>Lucky</color> energy 日本語テキスト",
                             30, HorizontalAlign::Left));

    // Hourglass-like radial timer and its background.
    UiDraw ringBack = image({W - 140, H - 140, 110, 110}, iconImage);
    ringBack.color = {0.2f, 0.2f, 0.2f, 0.8f};
    frame.ui.push_back(ringBack);
    UiDraw ring = image({W - 140, H - 140, 110, 110}, iconImage);
    ring.type = UiImageType::Filled;
    ring.fillMethod = FillMethod::Radial360;
    ring.fillOrigin = 2;
    // Only 68 percent of the icon is drawn here; the darkened copy beneath shows through in the
    // rest.
    ring.fillAmount = 0.68f;
    frame.ui.push_back(ring);

    // Energy bar: horizontal fill over a sliced background.
    UiDraw barBack = image({40, H - 200, W - 80, 36}, panelImage);
    barBack.type = UiImageType::Sliced;
    barBack.sprite.border = {14, 14, 14, 14};
    barBack.color = {0.4f, 0.4f, 0.4f, 1.0f};
    frame.ui.push_back(barBack);
    // The fill is inset by 6 on each side of barBack: 46 against 40, and a height of 24 against
    // 36.
    UiDraw bar = image({46, H - 194, W - 92, 24}, nullptr);
    bar.type = UiImageType::Filled;
    bar.fillMethod = FillMethod::Horizontal;
    bar.fillAmount = 0.62f;
    bar.color = {0.3f, 0.9f, 0.4f, 1.0f};
    frame.ui.push_back(bar);

    // Masked area: a checker board and a long text scrolled inside a window.
    UiDraw frameBox = image({36, 300, 330, 250}, panelImage);
    frameBox.type = UiImageType::Sliced;
    frameBox.sprite.border = {20, 20, 20, 20};
    frame.ui.push_back(frameBox);
    UiDraw mask;
    mask.kind = UiDrawKind::PushMask;
    // The window is frameBox inset by 14 on each side. The draws up to PopMask are clipped to it,
    // so the push and pop must stay paired or the later widgets would be cut as well.
    mask.rect = {50, 314, 302, 222};
    frame.ui.push_back(mask);
    UiDraw checker = image({0, 250, 420, 420}, checkerImage);
    checker.rotation = 15.0f;
    frame.ui.push_back(checker);
    UiDraw scroll =
        label({60, 320, 600, 210},
              "Masked: this line runs past the window and is cut at its edge. "
              "<color=#0000FF>Blue</color> <size=20>small</size> <color=#nothex>malformed</color> "
              "<b>bold</b> </size> stray",
              26, HorizontalAlign::Left);
    scroll.color = {0.1f, 0.1f, 0.1f, 1.0f};
    frame.ui.push_back(scroll);
    UiDraw unmask;
    unmask.kind = UiDrawKind::PopMask;
    frame.ui.push_back(unmask);

    // The same icon in colour and through the gray effect.
    frame.ui.push_back(image({420, 420, 120, 120}, iconImage));
    UiDraw gray = image({560, 420, 120, 120}, iconImage);
    gray.effect.name = "Gray";
    frame.ui.push_back(gray);
    frame.ui.push_back(label({400, 370, 300, 40}, "colour  /  Gray", 24, HorizontalAlign::Center));

    // A button with the flow light sweeping across it.
    UiDraw button = image({410, 300, 300, 64}, buttonImage);
    button.effect.name = "UI/Unlit/Flowlight";
    float period = 1.0f;  // |1 / speed| with speed 1
    // The time wraps every two periods, so 5.3 s gives 1.3.
    button.effect.params = {{"_MoveTime", glm::vec4(std::fmod(time, period * 2.0f))},
                            {"_Power", glm::vec4(1.0f)}};
    frame.ui.push_back(button);
    UiDraw buttonText = label({410, 300, 300, 64}, "PLAY", 32, HorizontalAlign::Center);
    buttonText.verticalAlign = VerticalAlign::Middle;
    frame.ui.push_back(buttonText);

    // Guide overlay: darken everything but a round hole over one coin.
    glm::vec3 target =
        glm::vec3(coins.models.empty() ? glm::mat4(1.0f)[3] : coins.models[coins.models.size() / 2][3]);
    // The target is the position column of the middle coin, or the origin when there are no coins.
    // It's projected with frame.camera, so Fill must set that before calling BuildUi.
    glm::vec3 sp = camera::WorldToScreenPoint(frame.camera, size, target);
    UiDraw overlay = image({0, 0, W, H}, nullptr);
    overlay.color = {1.0f, 1.0f, 1.0f, 0.7f};
    overlay.effect.name = "UI/RoundHole";
    // The hole is given in pixels from the centre of the drawable, not in canvas units, hence the
    // scaled radius. On a 720-wide drawable, sp.x = 400 gives 40.
    overlay.effect.params = {{"_Origin", glm::vec4(sp.x - std::floor(size.x / 2),
                                                   sp.y - std::floor(size.y / 2), 60.0f * canvas.scale, 0)},
                             {"_Color", glm::vec4(0, 0, 0, 1)}};
    if (options.overlay) frame.ui.push_back(overlay);
    // Added after the overlay so that the hint isn't darkened by it.
    frame.ui.push_back(label({0, 40, W, 60}, "Tap inside the circle", 34, HorizontalAlign::Center));
}

}  // namespace tumbla::sample
