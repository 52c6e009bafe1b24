// boardgen: writes the machine's scene and the templates of everything the
// board creates, as JSON object trees (see engine/core/Template.h).
//
//   boardgen <asset-folder> [stamp-file]
//
// Files written under <asset-folder> (only when their text changes):
//   scenes/Main.json                      the game scene
//   common/token/Token0..6.json           tokens, tier-coloured, worth on the face
//   common/coin/Coin0..6.json             coins (scores in dollars)
//   common/fruit/Fruit0..2.json           drift bottles
//   common/amazoncard/AmazonCard.json     gift card
//   common/tower/tower1..11.json          ready-made stacks
//
// Coordinates: Y up, the camera in front of the machine looking along +z,
// so the pusher pushes towards -z and the screen's right is world -x. The
// table top is y = -30 with its front edge at z = 20. Tokens fall through a
// vertical slot (z 96.5..103.5) filled with pins, pass the five collectors
// at its bottom and land on the pusher deck, which shoves them onto the
// table and over the front edge onto the scoring wall.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/physics/PhysicsWorld.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using namespace tumbla;

namespace {

// --- measures of the machine ---------------------------------------------------------

constexpr float kTableTop = -30.0f;
constexpr float kTableFront = 20.0f;
constexpr float kTableBack = 240.0f;
constexpr float kTableHalfWidth = 28.0f;
// The table's sides are open from the front edge to here (items pushed off
// there are lost, unless the wall tool closes the gap); behind it low rails.
constexpr float kOpenSideEnd = 36.0f;
constexpr float kRailHeight = 10.0f;
// The scoring wall below the front edge reaches this far towards the camera
// and this far to each side.
constexpr float kScoreWallZ0 = -12.0f;
constexpr float kScoreWallHalfWidth = 30.0f;

// Pusher: centre at rest z = 165, most forward z = 141.6 (23.4 forward).
constexpr float kPusherY = -27.6f;
constexpr float kPusherRestZ = 165.0f;
constexpr float kPusherHeight = 2.0f * (kPusherY - kTableTop);  // bottom on the table top
constexpr float kPusherDepth = 140.0f;                          // front face at z 95 at rest
constexpr float kPusherWidth = 55.4f;
constexpr float kNormalStroke = 23.4f;
// The shake hold resumes the normal curve at t = 21.4803 s; a period that puts
// that moment on the curve's most forward key resumes without a jump:
// 21.4803 = 4.5 periods.
constexpr float kNormalPeriod = 21.4803f / 4.5f;
constexpr float kAllPushStroke = 40.0f;

// The drop slot: a vertical gap between the front glass and the back board.
constexpr float kSlotZ = 100.0f;
constexpr float kSlotDepth = 8.0f;
constexpr float kSlotHalfWidth = 26.5f;
constexpr float kSlotTop = 46.0f;
constexpr float kGlassBottom = -14.0f;        // items leave the slot below it onto the deck
// The back board reaches down into the deck (static and kinematic bodies
// never collide), so it has no lower edge for the deck to drag a tilted
// token under: with a 0.2 gap a token's rim slipped under that edge and the
// board pressed it up to 1.3 into the moving deck.
constexpr float kScraperDepth = 1.0f;  // back board bottom below the deck top
constexpr float kDropY = 40.0f;
constexpr float kDropHalfWidth = 22.0f;

// Pins: horizontal rods across the slot. Their parent is turned half round
// so that a local z of -105 puts them in the slot and -125 pulls them back
// into the back board.
constexpr float kPinsUpLocalZ = -105.0f;
constexpr float kItemDiameter = 6.4f;
constexpr float kItemThickness = 0.9f;
// Slimmer than half a token's thickness: a flat token lying across a pin
// rocks about the pin's top, and it only rocks off when the pin's radius
// (plus the collision margins) is below the height of the token's centre
// above the contact; a pin of 0.6 held a centred token for good.
constexpr float kPinRadius = 0.3f;
// A flat item passes between two pins of a row and between diagonal
// neighbours with room to spare.
constexpr float kPinTopRow = 34.0f;
constexpr float kPinStep = 8.4f;
constexpr float kPinRowStep = 6.8f;  // diagonal gap: sqrt(4.2^2 + 6.8^2) - 0.6 = 7.4
constexpr int kPinRows = 7;

constexpr float kCollectorY = -11.0f;
constexpr float kCollectorSpacing = 10.0f;
constexpr float kCollectorWidth = 1.0f;


// Physics at the machine's scale. A unit is about 4 mm, so real gravity
// would be ~2,450 units/s^2; a few hundred gives the quick arcade fall (a
// token crosses the 66-unit drop in about a second) while the pile still
// rests. At this pull a 60 Hz step moves a falling token further than its
// thickness, so the step is split in three; sleep thresholds grow with the
// speeds. Over 600 drops under a held finger, two substeps left tokens hit
// by the next ones pressed 0.1-1.4 into the deck for 3+ frames (about 300
// times) and three left none; with three, 5 solver iterations hold as well
// as 8 and cost less. Contacts win back a penetration at 0.6 of it per
// substep (0.2 let a token sink for up to 150 frames; 0.8 and above threw
// tokens out of the pile over the glass).
constexpr float kGravity = 300.0f;
constexpr int kPhysicsSubsteps = 3;
constexpr int kSolverIterations = 5;
constexpr float kContactErp = 0.6f;
// A token lying across a pin slides off it as off a domed top (see
// PhysicsTuning::rodShed): without it the steadier three-substep step let a
// token nearly centred on a pin balance there for up to 4 s. Over 200 drops
// (pin centres included) 0.3 gave a mean of 1.53 s from the drop line to the
// deck and a slowest of 4.8 s, 0.6 1.45 / 3.3 s, 1.0 1.38 / 2.5 s.
constexpr float kRodShed = 1.0f;
// At ERP 0.6 and three substeps a contact undoes a penetration at 108
// units/s per unit of depth; a token wedged 1.2 deep was thrown over the
// side walls. At 20 units/s a frame still wins back a third of a unit.
constexpr float kMaxDepenetrationSpeed = 20.0f;
constexpr float kSleepLinearSpeed = 0.8f;
constexpr float kSleepAngularSpeed = 0.6f;

// Low and far enough back that a 9:16 screen holds the whole machine: the
// collect car in front of the table at the bottom, the jars and moon lights
// below the top bar's strip (the upper 12 % of the height), with the
// collectors' numbers as large as that allows.
const glm::vec3 kCameraPos{0.0f, 20.0f, -62.0f};
const glm::vec3 kCameraTarget{0.0f, -3.0f, 50.0f};

// --- json helpers -----------------------------------------------------------------------

Json V(glm::vec3 v) {
    auto r = [](float f) { return std::round(f * 10000.0f) / 10000.0f; };
    return Json::array({r(v.x), r(v.y), r(v.z)});
}

Json Q(glm::quat q) {
    auto r = [](float f) { return std::round(f * 1000000.0f) / 1000000.0f; };
    return Json::array({r(q.x), r(q.y), r(q.z), r(q.w)});
}

glm::quat Euler(float x, float y, float z) { return glm::quat(glm::radians(glm::vec3(x, y, z))); }

struct Obj {
    Json j;
    explicit Obj(const std::string& name) { j["name"] = name; }
    Obj& Tag(const std::string& t) {
        j["tag"] = t;
        return *this;
    }
    Obj& Inactive() {
        j["active"] = false;
        return *this;
    }
    Obj& Pos(glm::vec3 p) {
        j["transform"]["position"] = V(p);
        return *this;
    }
    Obj& Rot(glm::quat q) {
        j["transform"]["rotation"] = Q(q);
        return *this;
    }
    Obj& Scale(glm::vec3 s) {
        j["transform"]["scale"] = V(s);
        return *this;
    }
    Obj& Add(const std::string& type, Json fields = Json::object()) {
        j["components"].push_back(Json{{"type", type}, {"fields", std::move(fields)}});
        return *this;
    }
    Obj& Child(const Obj& c) {
        j["children"].push_back(c.j);
        return *this;
    }
};

Json Mesh(const std::string& mesh, const std::string& color, Json extra = Json::object()) {
    Json f{{"mesh", mesh}, {"color", color}};
    for (auto& [k, v] : extra.items()) f[k] = v;
    return f;
}

Json Box(glm::vec3 size = glm::vec3(1.0f)) { return Json{{"size", V(size)}}; }

// A visible box: mesh and collider share the object's scale.
Obj SolidBox(const std::string& name, glm::vec3 centre, glm::vec3 size, const std::string& color,
             Json meshExtra = Json::object(), float friction = -1.0f) {
    Obj o(name);
    o.Pos(centre).Scale(size);
    if (!color.empty()) o.Add("MeshRenderer", Mesh("Box", color, std::move(meshExtra)));
    Json col = Box();
    if (friction >= 0.0f) col["friction"] = friction;
    o.Add("BoxCollider", col);
    return o;
}

Json Burst(int count, const std::string& color, float speed, float size, int seed, bool playOnAwake = false) {
    return Json{{"duration", 0.2},
                {"looping", false},
                {"playOnAwake", playOnAwake},
                {"bursts", Json::array({Json{{"time", 0}, {"count", count}}})},
                {"maxParticles", count},
                {"lifetime", 0.6},
                {"lifetimeRandom", 0.2},
                {"speed", speed},
                {"speedRandom", speed * 0.4f},
                {"coneAngle", 180},
                {"gravity", Json::array({0, -6, 0})},
                {"startSize", size},
                {"endSize", size * 0.2f},
                {"startColor", color},
                {"endColor", "#FFFFFF00"},
                {"blend", "additive"},
                {"seed", seed}};
}

Json Looping(float rate, const std::string& color, float speed, float size, int seed, Json extra = Json::object()) {
    Json f{{"duration", 1.0},   {"looping", true},        {"emissionRate", rate}, {"maxParticles", 200},
           {"lifetime", 1.2},   {"lifetimeRandom", 0.4},  {"speed", speed},       {"speedRandom", speed * 0.5f},
           {"coneAngle", 30},   {"gravity", Json::array({0, 0, 0})},
           {"startSize", size}, {"endSize", size * 0.3f}, {"startColor", color},   {"endColor", "#FFFFFF00"},
           {"blend", "additive"}, {"seed", seed}};
    for (auto& [k, v] : extra.items()) f[k] = v;
    return f;
}

Json Sprite(const std::string& atlas, const std::string& name, float ppu, bool billboard = true) {
    return Json{{"atlas", atlas}, {"sprite", name}, {"pixelsPerUnit", ppu}, {"billboard", billboard}};
}

// --- items ------------------------------------------------------------------------------

constexpr int kTiers = 7;
// Credited worth of one item per tier: tokens in whole tokens, coins in dollars.
constexpr float kTokenScore[kTiers] = {1, 5, 25, 100, 500, 1000, 5000};
constexpr float kCoinScore[kTiers] = {0.01f, 0.02f, 0.05f, 0.10f, 0.20f, 0.50f, 1.00f};
constexpr int kCoinCents[kTiers] = {1, 2, 5, 10, 20, 50, 100};
const glm::vec3 kDiscScale{kItemDiameter, kItemThickness, kItemDiameter};
// The shake pulse: a hop towards the front edge.
const glm::vec3 kShakeForce{0.0f, 3.0f, -4.0f};

Obj Disc(const std::string& name, int dropType, float score, const std::string& sprite) {
    Obj o(name);
    o.Scale(kDiscScale)
        .Add("Rigidbody", Json{{"mass", 1.0}, {"continuous", true}, {"constraints", Json::array({"FreezeRotationY"})}})
        .Add("CylinderCollider", Json{{"radius", 0.5}, {"height", 1.0}, {"friction", 0.4}, {"restitution", 0.0}})
        .Add("MeshRenderer",
             // The face turned half a turn: the camera looks along +z, so the player's
             // right is -x and far is +z, the opposite of how the disc's uvs run.
             Json{{"mesh", "Cylinder"}, {"color", "#FFFFFF"}, {"atlas", "SpriteAtlas/ItemAtlas"}, {"sprite", sprite},
                  {"textureScale", Json::array({-1.0, -1.0})}, {"textureOffset", Json::array({1.0, 1.0})},
                  {"specular", 0.5}})
        .Add("DropWiget", Json{{"dropType", dropType}, {"score", score}, {"shakeForce", V(kShakeForce)}, {"scale", V(kDiscScale)}});
    return o;
}

Obj Token(int tier) {
    return Disc("Token" + std::to_string(tier), tier, kTokenScore[tier], "token_" + std::to_string(tier));
}
Obj Coin(int tier) {
    return Disc("Coin" + std::to_string(tier), 7 + tier, kCoinScore[tier], "coin_" + std::to_string(tier));
}

const char* const kBottleColors[3] = {"#5FD3A0", "#6FA8FF", "#FFB85C"};

Obj Fruit(int i) {
    // A standing bottle; the collider is a box so a bottle on its side does
    // not roll about the table.
    Obj o("Fruit" + std::to_string(i));
    const glm::vec3 body{2.6f, 5.0f, 2.6f};
    o.Add("Rigidbody", Json{{"mass", 1.5}, {"continuous", true}})
        .Add("BoxCollider", Json{{"size", V({2.6f, 6.4f, 2.6f})}, {"center", V({0, 0.2f, 0})}, {"friction", 0.4}})
        .Add("DropWiget", Json{{"dropType", 14 + 13 * i}, {"score", 1}, {"shakeForce", V(kShakeForce * 1.5f)},
                               {"scale", V({1, 1, 1})}})
        .Child(Obj("Body").Pos({0, -0.7f, 0}).Scale(body).Add("MeshRenderer",
               Mesh("Cylinder", kBottleColors[i], Json{{"alpha", 0.85}, {"specular", 0.8}})))
        .Child(Obj("Neck").Pos({0, 2.4f, 0}).Scale({1.1f, 1.6f, 1.1f}).Add("MeshRenderer",
               Mesh("Cylinder", kBottleColors[i], Json{{"alpha", 0.85}, {"specular", 0.8}})))
        .Child(Obj("Cork").Pos({0, 3.3f, 0}).Scale({1.0f, 0.5f, 1.0f}).Add("MeshRenderer", Mesh("Cylinder", "#8A5A2B")))
        .Child(Obj("Letter").Pos({0, -0.7f, 0}).Scale({1.4f, 3.0f, 1.4f}).Add("MeshRenderer", Mesh("Box", "#F4E8C8")));
    return o;
}

Obj AmazonCard() {
    Obj o("AmazonCard");
    const glm::vec3 s{6.0f, 0.4f, 4.0f};
    o.Scale(s)
        .Add("Rigidbody", Json{{"mass", 1.0}, {"continuous", true}})
        .Add("BoxCollider", Json{{"size", V({1, 1, 1})}, {"friction", 0.4}})
        .Add("MeshRenderer", Json{{"mesh", "Box"}, {"color", "#FFFFFF"}, {"atlas", "SpriteAtlas/UIAtlas"},
                                  {"sprite", "icn_giftcard"}, {"specular", 0.4}})
        .Add("DropWiget", Json{{"dropType", 52}, {"score", 1}, {"shakeForce", V(kShakeForce)}, {"scale", V(s)}});
    return o;
}

// --- towers -----------------------------------------------------------------------------

struct Tower {
    bool coins;
    int counts[kTiers];  // items per tier
};

// Towers 1-4 hold 144, 90, 180 and 214 tokens' worth, 5-8 hold 112, 60,
// 102 and 72 coin cents' worth (the golden-777 prizes); 9 and 10 are small
// mixed stacks and 11 is the tower every new board starts with.
const Tower kTowers[11] = {
    {false, {4, 8, 0, 1}},     // 4 + 40 + 100 = 144
    {false, {5, 7, 2}},        // 5 + 35 + 50 = 90
    {false, {5, 5, 2, 1}},     // 5 + 25 + 50 + 100 = 180
    {false, {4, 7, 3, 1}},     // 4 + 35 + 75 + 100 = 214
    {true, {1, 3, 3, 3, 3}},   // 1 + 6 + 15 + 30 + 60 = 112
    {true, {5, 5, 3, 3}},      // 5 + 10 + 15 + 30 = 60
    {true, {2, 5, 4, 3, 2}},   // 2 + 10 + 20 + 30 + 40 = 102
    {true, {4, 4, 4, 2, 1}},   // 4 + 8 + 20 + 20 + 20 = 72
    {false, {5, 4, 1}},        // 5 + 20 + 25 = 50
    {true, {6, 2, 4, 2}},      // 6 + 4 + 20 + 20 = 50
    {false, {10, 4}},          // 10 + 20 = 30
};

int TowerWorth(const Tower& t) {
    int sum = 0;
    for (int i = 0; i < kTiers; ++i) sum += t.counts[i] * (t.coins ? kCoinCents[i] : static_cast<int>(kTokenScore[i]));
    return sum;
}

// Short columns side by side: a free-standing column much higher than six
// discs does not come to rest at one physics substep.
constexpr int kColumnHeight = 5;
constexpr float kColumnStep = kItemDiameter + 0.2f;
const glm::vec3 kColumnSpots[] = {{0, 0, 0},
                                  {kColumnStep, 0, 0},
                                  {-kColumnStep, 0, 0},
                                  {kColumnStep / 2, 0, kColumnStep * 0.866f},
                                  {-kColumnStep / 2, 0, kColumnStep * 0.866f},
                                  {kColumnStep / 2, 0, -kColumnStep * 0.866f},
                                  {-kColumnStep / 2, 0, -kColumnStep * 0.866f}};

Obj TowerTemplate(int index, float rootY) {
    const Tower& t = kTowers[index];
    Obj o("tower" + std::to_string(index + 1));
    std::vector<int> tiers;  // bottom to top: cheap items carry the dear ones
    for (int tier = 0; tier < kTiers; ++tier)
        for (int k = 0; k < t.counts[tier]; ++k) tiers.push_back(tier);
    const int columns = static_cast<int>((tiers.size() + kColumnHeight - 1) / kColumnHeight);
    const float bottom = kTableTop + kItemThickness * 0.5f + 0.02f - rootY;
    // Deal round the columns so the dear items end on top of each column.
    std::vector<std::vector<int>> stacks(static_cast<size_t>(columns));
    for (size_t i = 0; i < tiers.size(); ++i) stacks[i % static_cast<size_t>(columns)].push_back(tiers[i]);
    for (int c = 0; c < columns; ++c) {
        for (size_t level = 0; level < stacks[static_cast<size_t>(c)].size(); ++level) {
            const int tier = stacks[static_cast<size_t>(c)][level];
            Obj item = t.coins ? Coin(tier) : Token(tier);
            item.Pos(kColumnSpots[c] + glm::vec3(0, bottom + static_cast<float>(level) * (kItemThickness + 0.01f), 0));
            o.Child(item);
        }
    }
    return o;
}

// --- the first-start pile ----------------------------------------------------------

// A new board opens with a settled layer and a half of tokens from the front
// edge back to just behind the pusher's farthest reach, so the first strokes
// already shove tokens over the edge. The positions are settled here, by the
// same physics the game runs, and written into the scene as data.
const glm::vec3 kFirstTowerPos{8.0f, -26.3f, 34.1f};
constexpr float kPileBack = kPusherRestZ - kPusherDepth / 2 - kNormalStroke + 14.0f;  // 14 inside the stroke
// The front row hangs this far over the edge, its centres still on the table.
constexpr float kPileOverhang = 2.4f;
constexpr float kPileHalfWidth = kTableHalfWidth - 3.6f;
constexpr int kPileSeed = 7;

struct PileItem {
    int tier;
    glm::vec3 pos;
    glm::quat rot;
};

std::vector<PileItem> SettlePile() {
    PhysicsTuning tuning;
    tuning.gravity = {0, -kGravity, 0};
    tuning.substeps = kPhysicsSubsteps;
    tuning.solverIterations = kSolverIterations;
    tuning.contactErp = kContactErp;
    tuning.maxDepenetrationSpeed = kMaxDepenetrationSpeed;
    tuning.sleepLinearSpeed = kSleepLinearSpeed;
    tuning.sleepAngularSpeed = kSleepAngularSpeed;
    PhysicsWorld world(tuning);
    auto box = [&](glm::vec3 centre, glm::vec3 size, PhysicsMaterial m) {
        RigidbodyDef def;
        def.type = BodyType::Static;
        def.position = centre;
        ColliderDef c;
        c.shapes.push_back(ShapeDef::Box(size * 0.5f));
        c.material = m;
        world.CreateBody(def, c);
    };
    const float depth = kTableBack - kTableFront;
    box({0, kTableTop - 1.0f, kTableFront + depth / 2}, {2 * kTableHalfWidth, 2.0f, depth}, tuning.tableMaterial);
    // While settling: walls round the table, a stop at the front edge, the
    // pusher at its farthest reach plus the stroke's last bit, and the
    // starting tower's place kept free.
    for (int s = -1; s <= 1; s += 2)
        box({static_cast<float>(s) * (kTableHalfWidth + 0.5f), kTableTop + 20, 130}, {1, 40, 240}, tuning.wallMaterial);
    box({0, kTableTop + 20, kTableFront - kPileOverhang - 0.5f}, {2 * kTableHalfWidth, 40, 1}, tuning.wallMaterial);
    box({0, kTableTop + 20, kPileBack + 10}, {2 * kTableHalfWidth, 40, 20}, tuning.wallMaterial);
    box({kFirstTowerPos.x, kTableTop + 4, kFirstTowerPos.z}, {3 * kColumnStep + 0.6f, 8, kItemDiameter + 0.6f},
        tuning.wallMaterial);

    uint32_t rng = kPileSeed;
    auto next = [&rng] {
        rng = rng * 1664525u + 1013904223u;
        return static_cast<float>(rng >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<BodyHandle> tokens;
    std::vector<int> tiers;
    auto drop = [&](glm::vec3 at, float tilt) {
        RigidbodyDef def;
        def.position = at;
        def.rotation = Euler(tilt * (next() - 0.5f), 0, tilt * (next() - 0.5f));
        def.continuousCollision = true;
        def.constraints = BodyConstraints::FreezeRotationY();
        ColliderDef c;
        c.shapes.push_back(ShapeDef::Cylinder(kItemDiameter / 2, kItemThickness / 2));
        c.material = tuning.itemMaterial;
        tokens.push_back(world.CreateBody(def, c));
        // Mostly the cheapest tier, one in seven worth five.
        tiers.push_back(tokens.size() % 7 == 0 ? 1 : 0);
    };
    const float step = kItemDiameter + 0.15f;
    const auto nearTower = [](float x, float z) {
        return std::abs(x - kFirstTowerPos.x) < 1.5f * kColumnStep + kItemDiameter / 2 + 0.4f &&
               std::abs(z - kFirstTowerPos.z) < kItemDiameter;
    };
    // A bottom layer on a staggered grid, then a looser second layer.
    for (int layer = 0; layer < 2; ++layer) {
        int row = 0;
        for (float z = kTableFront - kPileOverhang + kItemDiameter / 2 + 0.2f; z < kPileBack - kItemDiameter / 2; z += step * 0.87f, ++row) {
            for (float x = -kPileHalfWidth + (row % 2 ? step / 2 : 0.0f); x <= kPileHalfWidth; x += step) {
                if (nearTower(x, z)) continue;
                if (layer == 1 && next() < 0.45f) continue;
                const float jx = (next() - 0.5f) * 1.2f, jz = (next() - 0.5f) * 1.2f;
                drop({x + jx, kTableTop + kItemThickness * (0.6f + 1.5f * static_cast<float>(layer)) + next(), z + jz},
                     layer == 0 ? 4.0f : 24.0f);
            }
        }
        for (int i = 0; i < 240; ++i) world.Step(tuning.fixedDt);
    }
    for (int i = 0; i < 360 && world.AwakeDynamicCount() > 0; ++i) world.Step(tuning.fixedDt);
    std::vector<PileItem> out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const glm::vec3 p = world.Position(tokens[i]);
        // Only what came to rest on the table in front of the stop.
        if (p.y < kTableTop || p.y > kTableTop + 4 * kItemThickness || p.z < kTableFront + 0.3f) continue;
        out.push_back({tiers[i], p, world.Rotation(tokens[i])});
    }
    return out;
}

Json PileJson() {
    Json items = Json::array();
    for (const PileItem& item : SettlePile()) {
        Json e = Json::array({item.tier});
        for (float f : {item.pos.x, item.pos.y, item.pos.z}) e.push_back(std::round(f * 10000.0f) / 10000.0f);
        for (float f : {item.rot.x, item.rot.y, item.rot.z, item.rot.w}) e.push_back(std::round(f * 1000000.0f) / 1000000.0f);
        items.push_back(e);
    }
    return items;
}

// --- the scene --------------------------------------------------------------------------

glm::vec3 CameraForward() { return glm::normalize(kCameraTarget - kCameraPos); }

Obj Camera() {
    const glm::quat rot = glm::quatLookAt(CameraForward(), glm::vec3(0, 1, 0));
    Obj o("Main Camera");
    o.Tag("MainCamera").Pos(kCameraPos).Rot(rot)
        .Add("Camera", Json{{"fieldOfView", 62}, {"near", 1.0}, {"far", 700}, {"clearColor", "#0B1030"}})
        .Add("CameraAdjust");
    return o;
}

Obj Table() {
    const float depth = kTableBack - kTableFront;
    return SolidBox("Table", {0, kTableTop - 1.0f, kTableFront + depth / 2}, {2 * kTableHalfWidth, 2.0f, depth}, "#2A3F8F",
                    Json{{"specular", 0.35}}, 0.6f);
}

Obj Pusher() {
    Json curveNormal{{"keys", Json::array({Json::array({0, 0}), Json::array({kNormalPeriod / 2, kNormalStroke}),
                                           Json::array({kNormalPeriod, 0})})},
                     {"wrap", "loop"}};
    Json curveAll{{"keys", Json::array({Json::array({0, 0}), Json::array({3.0, kAllPushStroke}),
                                        Json::array({5.0, kAllPushStroke}), Json::array({8.0, 0})})},
                  {"wrap", "clamp"}};
    Obj o("Pusher");
    o.Pos({0, kPusherY, kPusherRestZ})
        .Add("Rigidbody", Json{{"isKinematic", true}})
        .Add("Pusher", Json{{"normalCurve", curveNormal},
                            {"AllPushCurve", curveAll},
                            {"baseVec", V({0, kPusherY, kPusherRestZ})},
                            {"forward", V({0, 0, -1})}})
        .Child(Obj("Deck").Scale({kPusherWidth, kPusherHeight, kPusherDepth})
                   .Add("MeshRenderer", Mesh("Box", "#C9D3F0", Json{{"specular", 0.6}}))
                   .Add("BoxCollider", Json{{"size", V({1, 1, 1})}, {"friction", 0.6}}))
        .Child(Obj("Trim").Pos({0, kPusherHeight / 2 - 0.3f, -kPusherDepth / 2 + 0.3f}).Scale({kPusherWidth + 0.2f, 0.7f, 0.7f})
                   .Add("MeshRenderer", Mesh("Box", "#F5C542", Json{{"emissive", Json::array({0.3, 0.22, 0.05})}})));
    return o;
}

// Glass and boards that never move (frictionless). Static bodies, one per
// piece: a kinematic compound would keep every item touching it awake, so a
// pile leaning on a rail never went to sleep.
Obj Frame() {
    const float slotFront = kSlotZ - kSlotDepth / 2, slotBack = kSlotZ + kSlotDepth / 2;
    const float deckTop = kPusherY + kPusherHeight / 2;
    const float backBottom = deckTop - kScraperDepth;
    const float sideFrontZ = kPusherRestZ - kPusherDepth / 2;  // the tall sides start where the deck's front rests
    const float sideDepth = kTableBack - sideFrontZ;
    const float railDepth = sideFrontZ - kOpenSideEnd;
    const float sideHeight = kSlotTop - kTableTop;
    Obj o("Frame");
    o.Child(SolidBox("FrontGlass", {0, (kGlassBottom + kSlotTop) / 2, slotFront - 0.5f},
                        {2 * kTableHalfWidth + 2, kSlotTop - kGlassBottom, 1.0f}, "#9FD8FF",
                        Json{{"alpha", 0.12}, {"specular", 0.9}}, 0.0f))
        .Child(SolidBox("BackBoard", {0, (backBottom + kSlotTop) / 2, slotBack + 0.5f},
                        {2 * kTableHalfWidth + 2, kSlotTop - backBottom, 1.0f}, "#18245A", Json{{"specular", 0.2}}, 0.0f))
        .Child(SolidBox("SlotLeft", {kSlotHalfWidth + 0.75f, (kGlassBottom + kSlotTop) / 2, kSlotZ},
                        {1.5f, kSlotTop - kGlassBottom, kSlotDepth}, "#F5C542", Json{{"specular", 0.5}}, 0.0f))
        .Child(SolidBox("SlotRight", {-kSlotHalfWidth - 0.75f, (kGlassBottom + kSlotTop) / 2, kSlotZ},
                        {1.5f, kSlotTop - kGlassBottom, kSlotDepth}, "#F5C542", Json{{"specular", 0.5}}, 0.0f))
        .Child(SolidBox("SlotTop", {0, kSlotTop + 0.5f, kSlotZ}, {2 * kSlotHalfWidth + 3, 1.0f, kSlotDepth + 2}, "#F5C542",
                        Json{{"specular", 0.5}}, 0.0f))
        .Child(SolidBox("SideLeft", {kTableHalfWidth + 0.5f, kTableTop + sideHeight / 2, sideFrontZ + sideDepth / 2},
                        {1.0f, sideHeight, sideDepth}, "#9FD8FF", Json{{"alpha", 0.18}, {"specular", 0.9}}, 0.0f))
        .Child(SolidBox("SideRight", {-kTableHalfWidth - 0.5f, kTableTop + sideHeight / 2, sideFrontZ + sideDepth / 2},
                        {1.0f, sideHeight, sideDepth}, "#9FD8FF", Json{{"alpha", 0.18}, {"specular", 0.9}}, 0.0f))
        .Child(SolidBox("RailLeft", {kTableHalfWidth + 0.5f, kTableTop + kRailHeight / 2, kOpenSideEnd + railDepth / 2},
                        {1.0f, kRailHeight, railDepth}, "#9FD8FF", Json{{"alpha", 0.3}, {"specular", 0.9}}, 0.0f))
        .Child(SolidBox("RailRight", {-kTableHalfWidth - 0.5f, kTableTop + kRailHeight / 2, kOpenSideEnd + railDepth / 2},
                        {1.0f, kRailHeight, railDepth}, "#9FD8FF", Json{{"alpha", 0.3}, {"specular", 0.9}}, 0.0f));
    return o;
}

Obj PinField() {
    // Parent turned half round about y: local -z is world +z.
    Obj field("PinField");
    field.Pos({0, 0, kSlotZ + kPinsUpLocalZ}).Rot(Euler(0, 180, 0));
    Obj root("pinRoot");
    root.Pos({0, 0, kPinsUpLocalZ}).Add("Rigidbody", Json{{"isKinematic", true}}).Add("Pin");
    Obj pins("Pins");
    int n = 0;
    for (int row = 0; row < kPinRows; ++row) {
        const float y = kPinTopRow - static_cast<float>(row) * kPinRowStep;
        const bool odd = row % 2 == 1;
        // Odd rows leave out the pins next to the side walls: an item
        // standing on its rim there leans on the wall and never falls.
        const float start = odd ? -kPinStep * 2.0f : -kPinStep * 2.5f;
        const int count = odd ? 5 : 6;
        for (int k = 0; k < count; ++k) {
            const float x = start + static_cast<float>(k) * kPinStep;
            pins.Child(Obj("Pin" + std::to_string(n++)).Pos({x, y, 0}).Rot(Euler(90, 0, 0))
                           .Scale({2 * kPinRadius, kSlotDepth - 0.2f, 2 * kPinRadius})
                           .Add("MeshRenderer", Mesh("Cylinder", "#E8ECF5", Json{{"specular", 0.9}}))
                           .Add("CylinderCollider", Json{{"radius", 0.5}, {"height", 1.0}, {"friction", 0.05}}));
        }
    }
    root.Child(pins);
    root.Child(Obj("Sparks").Pos({0, 15, 0}).Add("ParticleSystem", Burst(24, "#B8E0FF", 8, 0.8f, 31)));
    field.Child(root);
    return field;
}

std::string CollectorPath(int i) { return "Collectors/Tumbla" + std::to_string(i); }

Obj Collectors() {
    Obj o("Collectors");
    for (int i = 0; i < 5; ++i) {
        // Left to right on screen is +x to -x.
        const float x = (2.0f - static_cast<float>(i)) * kCollectorSpacing;
        Obj c("Tumbla" + std::to_string(i));
        c.Pos({x, kCollectorY, kSlotZ})
            .Add("BoxCollider", Json{{"size", V({kCollectorWidth, 1.5f, kSlotDepth})}, {"isTrigger", true}})
            .Add("CheckWall", Json{{"curWallType", 2 + i}, {"index", i}})
            .Child(Obj("Number").Pos({0, 4.0f, -kSlotDepth / 2 - 2.0f}).Add("SpriteRenderer",
                   Sprite("SpriteAtlas/LightAtlas", "theme01_num00", 14)))
            .Child(Obj("Beacon").Pos({0, -5.0f, -kSlotDepth / 2 - 1.5f}).Add("SpriteRenderer",
                   Sprite("SpriteAtlas/LightAtlas", "lighthouse02", 17)))
            .Child(Obj("Burst").Pos({0, 0, -kSlotDepth / 2 - 1.0f}).Add("ParticleSystem",
                   Burst(30, "#FFE48A", 10, 1.2f, 40 + i)));
        o.Child(c);
    }
    return o;
}

Obj CheckZone() {
    Json walls = Json::array();
    for (int i = 0; i < 5; ++i) walls.push_back(CollectorPath(i));
    Obj o("CheckZone");
    o.Add("CheckZone", Json{{"checkWalls", walls}, {"car", "CollectCar"}, {"effectGo", "CheckZone/CarLight"}})
        .Child(Obj("CarLight").Inactive().Pos({0, kCollectorY, kSlotZ - kSlotDepth / 2 - 2.0f})
                   .Add("ParticleSystem", Looping(40, "#FFE48A", 1.5f, 2.5f, 51)));
    return o;
}

Obj ScoringAndRemoval() {
    Obj o("Edges");
    // Scoring wall below the front edge: whatever falls over it lands here.
    o.Child(Obj("ScoreWall").Pos({0, -46.0f, (kScoreWallZ0 + kTableFront + 2.0f) / 2})
                .Scale({2 * kScoreWallHalfWidth, 4, kTableFront + 2.0f - kScoreWallZ0})
                .Add("BoxCollider", Box()).Add("CheckWall", Json{{"curWallType", 1}})
                .Add("MeshRenderer", Mesh("Box", "#101830")));
    // Removal walls beside the open part of the table and far below it.
    const float sideZ0 = kTableFront - 2.5f, sideZ1 = kOpenSideEnd + 2.5f;
    for (int s = -1; s <= 1; s += 2) {
        o.Child(Obj(s < 0 ? "RemoveRight" : "RemoveLeft")
                    .Pos({static_cast<float>(s) * (kTableHalfWidth + 6.0f), kTableTop - 5.0f, (sideZ0 + sideZ1) / 2})
                    .Scale({11.8f, 4.0f, sideZ1 - sideZ0})
                    .Add("BoxCollider", Box()).Add("DestoryWall")
                    .Add("MeshRenderer", Mesh("Box", "#0D1330")));
    }
    // Beside the scoring wall, for items that leave over a front corner.
    for (int s = -1; s <= 1; s += 2) {
        const float z0 = kScoreWallZ0, z1 = sideZ0;
        o.Child(Obj(s < 0 ? "RemoveCornerRight" : "RemoveCornerLeft")
                    .Pos({static_cast<float>(s) * (kScoreWallHalfWidth + 6.1f), kTableTop - 5.0f, (z0 + z1) / 2})
                    .Scale({12.0f, 4.0f, z1 - z0})
                    .Add("BoxCollider", Box()).Add("DestoryWall"));
    }
    o.Child(Obj("RemoveBelow").Pos({0, -95.0f, 100.0f}).Scale({300, 4, 400}).Add("BoxCollider", Box()).Add("DestoryWall"));
    return o;
}

Obj CollectCar() {
    Obj o("CollectCar");
    o.Pos({18.0f, -38.5f, 12.0f}).Scale({6, 1, 14})
        .Add("BoxCollider", Box()).Add("CheckWall", Json{{"curWallType", 0}})
        .Add("MeshRenderer", Mesh("Box", "#E8453C", Json{{"emissive", Json::array({0.25, 0.05, 0.05})}}))
        .Child(Obj("DayCar").Pos({0, 0.5f, 0}).Scale({0.9f, 2.0f, 0.8f}).Add("MeshRenderer",
               Mesh("Box", "#F5C542", Json{{"alpha", 0.35}})))
        .Child(Obj("NightCar").Pos({0, 0.5f, 0}).Scale({0.9f, 2.0f, 0.8f}).Add("MeshRenderer",
               Mesh("Box", "#7A5CFF", Json{{"alpha", 0.0}})));
    return o;
}

// Side walls of the wall tool along the open part of the table.
Obj SideWalls() {
    const float z0 = kTableFront, z1 = kOpenSideEnd + 1.0f;
    Obj o("SideWalls");
    o.Add("Rigidbody", Json{{"isKinematic", true}})
        .Add("StateAnimator", Json{{"states", Json{{"wall_in", V({0, 0, 0})}, {"wall_out", V({0, -16, 0})}}},
                                   {"duration", 0.6},
                                   {"initial", "wall_out"}});
    for (int s = -1; s <= 1; s += 2)
        o.Child(SolidBox(s < 0 ? "WallRight" : "WallLeft",
                         {static_cast<float>(s) * (kTableHalfWidth + 0.5f), kTableTop + 4.0f, (z0 + z1) / 2},
                         {1.0f, 8.0f, z1 - z0}, "#7FE0FF", Json{{"alpha", 0.45}, {"specular", 0.9}}, 0.0f));
    return o;
}

// Plates near the front corners that keep coins from the edge. They rise out
// of the table (one kinematic body) when switched on, from this far below.
constexpr float kBaffleHeight = 2.8f;
constexpr float kBaffleSink = kBaffleHeight + 0.2f;

Obj Baffles() {
    Obj o("Baffles");
    o.Inactive().Add("Rigidbody", Json{{"isKinematic", true}});
    for (int s = -1; s <= 1; s += 2)
        o.Child(SolidBox(s < 0 ? "BaffleRight" : "BaffleLeft",
                         {static_cast<float>(s) * 21.0f, kTableTop + kBaffleHeight / 2, kTableFront + 5.0f}, {10.0f, kBaffleHeight, 0.6f},
                         "#F5C542", Json{{"specular", 0.6}}, 0.0f)
                    .Rot(Euler(0, static_cast<float>(s) * 20.0f, 0)));
    return o;
}

Obj Shower() {
    Obj o("WaterFall");
    o.Add("WaterFall");
    Obj emitters("Emitters");
    emitters.Pos({0, 6.0f, 55.0f});
    for (int k = 0; k < 8; ++k)
        emitters.Child(Obj("Emitter" + std::to_string(k)).Pos({(static_cast<float>(k) - 3.5f) * (kItemDiameter + 0.4f), 0, 0}));
    o.Child(emitters);
    return o;
}

Obj ItemArea() {
    Obj o("ItemCreatArea");
    o.Add("ItemCreatArea", Json{{"leftNode", "ItemCreatArea/LeftNode"},
                                {"rightNode", "ItemCreatArea/RightNode"},
                                {"pusherTablePos", V({0, 40, 52})},
                                {"towerPos", V({0, -26.5f, 61.9f})},
                                // [token tier, x, y, z, qx, qy, qz, qw] per item.
                                {"firstPile", PileJson()}})
        .Child(Obj("LeftNode").Pos({-kDropHalfWidth, kDropY, kSlotZ}))
        .Child(Obj("RightNode").Pos({kDropHalfWidth, kDropY, kSlotZ}));
    return o;
}

Obj Jars() {
    Obj o("Jars");
    // Screen left (+x): lucky energy; screen right (-x): saved tokens.
    o.Child(Obj("JarLeft").Pos({22, 52, kSlotZ + 1}).Scale({6, 8, 6}).Add("MeshRenderer",
            Mesh("Cylinder", "#FF8AD8", Json{{"alpha", 0.6}, {"specular", 0.9}})))
        .Child(Obj("BtnLuckyEnergy").Pos({22, 52, kSlotZ - 4})
                   .Child(Obj("FullVfx").Inactive().Add("ParticleSystem", Looping(30, "#FF8AD8", 3, 1.5f, 61)))
                   .Child(Obj("PowerText")))
        .Child(Obj("JarRight").Pos({-22, 52, kSlotZ + 1})
                   .Add("MeshRenderer", Mesh("Cylinder", "#8FD0FF", Json{{"alpha", 0.5}, {"specular", 0.9}}))
                   .Child(Obj("Particles").Add("ParticleSystem",
                          Looping(8, "#FFE48A", 1, 1.2f, 62, Json{{"maxParticles", 0}, {"playOnAwake", false}}))))
        .Child(Obj("BtnFreeTime").Pos({-22, 52, kSlotZ - 4})
                   .Child(Obj("FullVfx").Inactive().Add("ParticleSystem", Looping(30, "#8FD0FF", 3, 1.5f, 63))));
    return o;
}

Obj MoonLights() {
    Obj o("MoonLights");
    o.Inactive();
    for (int i = 0; i < 3; ++i)
        o.Child(Obj("Moon" + std::to_string(i)).Pos({8.0f - 8.0f * static_cast<float>(i), 52, kSlotZ - 4})
                    .Add("SpriteRenderer", Sprite("SpriteAtlas/LightAtlas", "moonlight02", 12)));
    return o;
}

Obj Celebrations() {
    Obj o("Celebrations");
    Json rocket = Looping(60, "#FFD24A", 22, 1.6f, 71,
                          Json{{"coneAngle", 25}, {"gravity", Json::array({0, -12, 0})}, {"direction", V({0, 1, 0})}});
    o.Child(Obj("Firework").Inactive().Pos({0, 10, 60})
                .Child(Obj("Left").Pos({14, 0, 0}).Add("ParticleSystem", rocket))
                .Child(Obj("Right").Pos({-14, 0, 0}).Add("ParticleSystem", rocket))
                .Child(Obj("Bang").Pos({0, 25, 0}).Add("ParticleSystem", Burst(120, "#FF6A3D", 20, 2.0f, 72, true))));
    o.Child(Obj("Whale").Inactive().Pos({0, 18, 75})
                .Child(Obj("Body").Scale({26, 9, 10}).Add("MeshRenderer", Mesh("Sphere", "#3A6FD8", Json{{"specular", 0.6}})))
                .Child(Obj("Belly").Pos({0, -2.2f, -0.6f}).Scale({20, 5, 9}).Add("MeshRenderer", Mesh("Sphere", "#CFE3FF")))
                .Child(Obj("Tail").Pos({14, 2, 0}).Rot(Euler(0, 0, 35)).Scale({7, 2, 5}).Add("MeshRenderer",
                       Mesh("Box", "#3A6FD8")))
                .Child(Obj("Spout").Pos({-6, 5, 0}).Add("ParticleSystem",
                       Looping(80, "#BFE8FF", 14, 1.4f, 73, Json{{"coneAngle", 12}, {"gravity", Json::array({0, -14, 0})},
                                                                 {"direction", V({0, 1, 0})}}))));
    return o;
}

// The day/night cycle's scene parts: the spot the collection hint hangs
// over, the sun/moon disc whose switch animation ("ToDay"/"ToNight") turns
// the cabinet's look half-way through, and the looks themselves (entries
// 0-1 by day, 2-3 at night, for the backdrop and the marquee).
Obj DayNight() {
    Obj o("DayNight");
    o.Add("AniControl", Json{{"meshes", Json::array({"Decor/Backdrop", "Decor/Marquee"})},
                             {"textures", Json::array({Json{{"color", "#0E1838"}}, Json{{"color", "#1B2A5E"}},
                                                       Json{{"color", "#05061A"}}, Json{{"color", "#3A1F6E"}}})},
                             {"cars", Json::array({"CollectCar/DayCar", "CollectCar/NightCar"})},
                             {"switcher", "DayNight/Switcher"}})
        .Child(Obj("HintSpot").Pos({0, kCollectorY + 7.0f, kSlotZ - 4}))
        .Child(Obj("Switcher").Pos({-24, 60, kSlotZ})
                   .Add("StateAnimator", Json{{"states", Json{{"ToDay", V({-24, 60, kSlotZ})}, {"ToNight", V({24, 60, kSlotZ})}}},
                                              {"duration", 1.2},
                                              {"initial", "ToDay"}})
                   .Child(Obj("Disc").Scale({5, 5, 1}).Add("MeshRenderer",
                          Mesh("Sphere", "#FFE9A8", Json{{"emissive", Json::array({0.6, 0.55, 0.3})}}))));
    return o;
}

Obj Decor() {
    Obj o("Decor");
    // The cabinet round the machine (no colliders).
    o.Child(Obj("Backdrop").Pos({0, 20, 245}).Scale({120, 140, 2}).Add("MeshRenderer", Mesh("Box", "#0E1838")))
        .Child(Obj("Marquee").Pos({0, 55, kSlotZ + 1.5f}).Scale({58, 10, 1}).Add("MeshRenderer",
               Mesh("Box", "#1B2A5E", Json{{"emissive", Json::array({0.05, 0.08, 0.2})}})))
        .Child(Obj("FrontRail").Pos({0, kTableTop - 1.0f, kTableFront - 0.3f}).Scale({2 * kTableHalfWidth, 2.2f, 0.6f})
                   .Add("MeshRenderer", Mesh("Box", "#F5C542", Json{{"emissive", Json::array({0.35, 0.25, 0.05})}})));
    return o;
}

// The lucky roulette on the back board, behind the pins: child 0 the hand
// (in front of the glass, resting at the wheel root's local (0, 140, -110)
// and dropping to y 65 at the end of a spin), child 1 the wheel whose child
// k is slice k at -45 k degrees, at scale 15 (18 at the winning pulse), then
// the rim behind and the hub in front. Local units are a tenth of the board's.
// The camera sees the sprites' backs, so the slice art is drawn mirrored.
Obj Roulette() {
    constexpr float kSliceScale = 15.0f;
    Obj wheel("Wheel");
    for (int k = 0; k < 8; ++k)
        wheel.Child(Obj("Slice" + std::to_string(k)).Rot(Euler(0, 0, -45.0f * static_cast<float>(k)))
                        .Scale(glm::vec3(kSliceScale))
                        .Add("SpriteRenderer", Sprite("SpriteAtlas/RouletteAtlas", "roulette_slice" + std::to_string(k), 16, false)));
    Obj o("Roulette");
    o.Pos({0, 16, kSlotZ + kSlotDepth / 2 - 0.3f}).Scale(glm::vec3(0.1f)).Add("LuckyRoulette")
        .Child(Obj("Hand").Pos({0, 140, -110}).Scale(glm::vec3(kSliceScale))
                   .Add("SpriteRenderer", Sprite("SpriteAtlas/RouletteAtlas", "roulette_hand", 24, false)))
        .Child(wheel)
        .Child(Obj("Rim").Pos({0, 0, 1.5f}).Scale(glm::vec3(kSliceScale))
                   .Add("SpriteRenderer", Sprite("SpriteAtlas/RouletteAtlas", "roulette_rim", 16, false)))
        .Child(Obj("Hub").Pos({0, 0, -1.5f}).Scale(glm::vec3(kSliceScale * 0.6f))
                   .Add("SpriteRenderer", Sprite("SpriteAtlas/RouletteAtlas", "roulette_hub", 16, false)));
    return o;
}

// --- the slot machine ---------------------------------------------------------------------

// The machine's cabinet stands in front of the pin field; its three reels
// are UI strips on a canvas of their own, drawn over the cabinet's windows.
constexpr glm::vec3 kSlotsPos{0, 22, kSlotZ - 5};
constexpr float kReelCell = 96.0f;     // canvas units: one symbol
constexpr float kReelWidth = 100.0f;
constexpr float kReelSpacing = 112.0f;
// UI reference canvas (portrait).
constexpr float kCanvasW = 750.0f, kCanvasH = 1334.0f;

// Where a world point appears on the reference canvas, from its centre.
glm::vec2 CanvasPoint(glm::vec3 world) {
    const glm::mat4 view = glm::lookAt(kCameraPos, kCameraPos + CameraForward(), glm::vec3(0, 1, 0));
    const glm::mat4 proj = glm::perspective(glm::radians(62.0f), kCanvasW / kCanvasH, 1.0f, 700.0f);
    const glm::vec4 clip = proj * view * glm::vec4(world, 1.0f);
    return {clip.x / clip.w * kCanvasW * 0.5f, clip.y / clip.w * kCanvasH * 0.5f};
}

Json Rect(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
    auto v2 = [](glm::vec2 v) { return Json::array({std::round(v.x * 10.0f) / 10.0f, std::round(v.y * 10.0f) / 10.0f}); };
    return Json{{"anchorMin", v2(anchorMin)}, {"anchorMax", v2(anchorMax)}, {"pivot", v2(pivot)},
                {"anchoredPosition", v2(pos)}, {"sizeDelta", v2(size)}};
}

// One pixel on the canvas is this many world units at the machine's depth.
float WorldPerCanvasUnit() {
    const glm::vec2 a = CanvasPoint(kSlotsPos), b = CanvasPoint(kSlotsPos + glm::vec3(0, 1, 0));
    return 1.0f / std::max(1e-3f, b.y - a.y);
}

Obj SlotsMachine() {
    const float u = WorldPerCanvasUnit();
    const float bodyW = (kReelSpacing * 2 + kReelWidth + 60.0f) * u, bodyH = (kReelCell + 70.0f) * u;
    Obj o("Slots");
    o.Inactive().Pos(kSlotsPos);
    o.Child(Obj("Body").Pos({0, 0, 1.2f}).Scale({bodyW, bodyH, 2}).Add("MeshRenderer",
            Mesh("Box", "#5A1E8C", Json{{"specular", 0.5}, {"emissive", Json::array({0.12, 0.03, 0.2})}})))
        .Child(Obj("Frame").Pos({0, 0, 1.6f}).Scale({bodyW + 1.6f, bodyH + 1.6f, 1.6f}).Add("MeshRenderer",
               Mesh("Box", "#F5C542", Json{{"emissive", Json::array({0.35, 0.25, 0.05})}})))
        .Child(Obj("Crown").Pos({0, bodyH * 0.5f + 1.6f, 0.8f}).Scale({bodyW * 0.6f, 3.2f, 2}).Add("MeshRenderer",
               Mesh("Box", "#E8344E", Json{{"emissive", Json::array({0.3, 0.05, 0.08})}})));
    for (int i = 0; i < 3; ++i)
        o.Child(Obj("Window" + std::to_string(i))
                    .Pos({(1.0f - static_cast<float>(i)) * kReelSpacing * u, 0, 0.1f})
                    .Scale({(kReelWidth + 10.0f) * u, (kReelCell + 10.0f) * u, 0.4f})
                    .Add("MeshRenderer", Mesh("Box", "#FFF6DA")));
    return o;
}

Obj SlotsReel(int i) {
    const std::string path = "SlotsCanvas/SlotsAnchor/SlotsReels/Reel" + std::to_string(i);
    Obj cell("Cell");
    cell.j["rect"] = Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kReelWidth, kReelCell});
    cell.Add("SlotsCell");
    Obj img("childImg");
    img.j["rect"] = Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kReelCell - 8, kReelCell - 8});
    img.Add("Image", Json{{"atlas", "SpriteAtlas/SlotsAtlas"}, {"sprite", "slots_icon1"}, {"raycastTarget", false}});
    cell.Child(img);

    Obj content("Content");
    // Bottom-anchored: an anchored y of -cell x i shows symbol i in the window.
    content.j["rect"] = Rect({0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {kReelWidth, kReelCell});
    content.Add("VerticalLayoutGroup", Json{{"childAlignment", "UpperCenter"}});

    // Left to right on screen; each reel stops a little after the one before.
    const float x = (static_cast<float>(i) - 1.0f) * kReelSpacing;
    Obj reel("Reel" + std::to_string(i));
    reel.j["rect"] = Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {kReelWidth, kReelCell});
    reel.Add("Image", Json{{"sprite", "white"}, {"color", Json::array({1.0, 0.97, 0.86, 1.0})}, {"raycastTarget", false}})
        .Add("RectMask2D")
        .Add("SlotsLine", Json{{"content", path + "/Content"},
                               {"cellPrefab", path + "/Cell"},
                               {"duration", 1.6f + 0.5f * static_cast<float>(i)},
                               {"loops", 4},
                               {"delay", 0.1f + 0.15f * static_cast<float>(i)},
                               // Fast at first, settling gently on the symbol.
                               {"curve", Json{{"keys", Json::array({Json::array({0, 0, 0, 2.2}),
                                                                    Json::array({0.7, 0.93, 0.45, 0.45}),
                                                                    Json::array({1, 1, 0, 0})})}}}})
        .Child(content)
        .Child(cell.Inactive());
    return reel;
}

Obj SlotsCanvas() {
    const glm::vec2 size{kReelSpacing * 2 + kReelWidth, kReelCell};
    Obj reels("SlotsReels");
    reels.j["rect"] = Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    reels.Add("Slots", Json{{"machine", "Slots"}});
    for (int i = 0; i < 3; ++i) reels.Child(SlotsReel(i));
    // Kept over the cabinet (and hidden with it); the start value is where
    // the cabinet shows on a 9:16 screen.
    Obj anchor("SlotsAnchor");
    anchor.j["rect"] = Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, CanvasPoint(kSlotsPos), size);
    anchor.Add("WorldAnchor", Json{{"target", "Slots"}}).Child(reels);
    Obj canvas("SlotsCanvas");
    canvas.j["rect"] = Rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Below every panel (the UI root's canvas sorts at 100).
    canvas.Add("Canvas", Json{{"sortingOrder", 10}}).Child(anchor);
    return canvas;
}

Obj Board() {
    Json collectors = Json::array();
    for (int i = 0; i < 5; ++i) collectors.push_back(CollectorPath(i));
    const glm::vec3 dropPoint{0, kDropY, kSlotZ};
    const float factor = glm::dot(dropPoint - kCameraPos, CameraForward());
    Obj o("Board");
    o.Add("TNGameSystem", Json{{"spwanPos", V(dropPoint)},
                               {"spwanPosX", Json::array({-kDropHalfWidth, kDropHalfWidth})},
                               {"factor", std::round(factor * 100.0f) / 100.0f},
                               {"moveTime", 0.25f},
                               {"delayMoveTime", 0.5f},
                               {"collecters", collectors},
                               {"savedSpwanPoint", "Board/SavedSpawnPoint"},
                               {"baffles", "Baffles"},
                               {"pinRoot", "PinField/pinRoot"},
                               {"wallAni", "SideWalls"},
                               {"moonSpts", Json::array({"MoonLights/Moon0", "MoonLights/Moon1", "MoonLights/Moon2"})},
                               {"jar_left", "Jars/JarLeft"},
                               {"jar_right", "Jars/JarRight/Particles"},
                               {"btnLuckyEnergy", "Jars/BtnLuckyEnergy"},
                               {"btnFreeTime", "Jars/BtnFreeTime"},
                               {"fireworkEffect", "Celebrations/Firework"},
                               {"whale", "Celebrations/Whale"},
                               {"slots", "Slots"},
                               // Screen right is -x here, so the launch towards the
                               // table mirrors x; scaled to this board's gravity.
                               {"dir", V({-0.06f, -0.078f, 0})},
                               {"baffleSink", kBaffleSink}})
        .Child(Obj("SavedSpawnPoint").Pos({-24, 0, 55}));
    return o;
}

// Points on the board the tutorial's overlay cuts its hole around (the
// collectors and the collect car are targets of their own).
Obj GuideTargets() {
    Obj o("GuideTargets");
    o.Child(Obj("Drop").Pos({0, kDropY - 6.0f, kSlotZ}));
    return o;
}

Json MainScene() {
    Json objects = Json::array();
    for (const Obj& o :
         {Obj("Physics").Add("BoardPhysics", Json{{"gravity", V({0, -kGravity, 0})},
                                                   {"substeps", kPhysicsSubsteps},
                                                   {"solverIterations", kSolverIterations},
                                                   {"contactErp", kContactErp},
                                                   {"rodShed", kRodShed},
                                                   {"maxDepenetrationSpeed", kMaxDepenetrationSpeed},
                                                   {"sleepLinearSpeed", kSleepLinearSpeed},
                                                   {"sleepAngularSpeed", kSleepAngularSpeed}}),
          Camera(),
          Obj("Sun").Add("Light", Json{{"direction", V({0.25f, -1.0f, 0.55f})}, {"color", Json::array({1.0, 0.97, 0.92})},
                                       {"intensity", 0.85}, {"ambient", Json::array({0.36, 0.38, 0.48})}}),
          Board(), ItemArea(), Table(), Pusher(), Frame(), PinField(), Collectors(), CheckZone(), ScoringAndRemoval(),
          CollectCar(), SideWalls(), Baffles(), Shower(), Jars(), MoonLights(), Celebrations(),
          SlotsMachine(), SlotsCanvas(), Obj("Effects").Add("TNEffectSystem"), Decor(), GuideTargets(),
          DayNight()})
        objects.push_back(o.j);
    objects.push_back(Roulette().j);
    return Json{{"name", "Main"}, {"objects", objects}};
}

// --- output -----------------------------------------------------------------------------

int written = 0;

bool Write(const fs::path& root, const std::string& rel, const Json& j) {
    const fs::path p = root / rel;
    const std::string text = j.dump(1) + "\n";
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream old;
        old << in.rdbuf();
        if (in && old.str() == text) return true;
    }
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        std::cerr << "boardgen: cannot write " << p << "\n";
        return false;
    }
    ++written;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: boardgen <asset-folder> [stamp-file]\n";
        return 2;
    }
    const fs::path root = argv[1];
    bool ok = Write(root, "scenes/Main.json", MainScene());
    for (int t = 0; t < kTiers; ++t) {
        ok = Write(root, "common/token/Token" + std::to_string(t) + ".json", Token(t).j) && ok;
        ok = Write(root, "common/coin/Coin" + std::to_string(t) + ".json", Coin(t).j) && ok;
    }
    for (int i = 0; i < 3; ++i) ok = Write(root, "common/fruit/Fruit" + std::to_string(i) + ".json", Fruit(i).j) && ok;
    ok = Write(root, "common/amazoncard/AmazonCard.json", AmazonCard().j) && ok;
    for (int i = 0; i < 11; ++i) {
        Json tower = TowerTemplate(i, -26.5f).j;
        tower["worth"] = TowerWorth(kTowers[i]);  // for readers; not a field of any component
        ok = Write(root, "common/tower/tower" + std::to_string(i + 1) + ".json", tower) && ok;
    }
    if (!ok) return 1;
    if (argc >= 3) std::ofstream(argv[2]) << "board files written: " << written << "\n";
    std::printf("boardgen: %d file(s) updated in %s\n", written, root.string().c_str());
    return 0;
}
