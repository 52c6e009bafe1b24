// Board viewer: plays the game scene "Main" on its own, without the rest of
// the game, for looking at the machine and tuning its layout.
//
//   board_viewer [engine flags, see EngineApp.h] [--scene NAME] [--drop SECONDS] [--show-all]
//
// --show-all raises the side walls and shows the baffles, the moon lights and
// the celebrations at start, to look at every part of the machine at once.
// --drop drops a token at a random point of the drop line every SECONDS
// (default 0.3; 0 = only the held pointer drops, through the board's own
// tap handling). The "board" dump section reports the items on the board,
// those still in the drop slot, and the tokens credited so far.

#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/app/EngineApp.h"
#include "engine/base/EngineLog.h"
#include "engine/base/Random.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/framework/ObjectPoolManager.h"
#include "game/board/BoardComponents.h"
#include "game/board/DropWiget.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/TNGameSystem.h"
#include "game/core/TimerManager.h"
#include "game/effects/EffectComponents.h"
#include "game/state/UserData.h"

using namespace tumbla;

namespace {

std::vector<DropWiget*> Items() {
    std::vector<DropWiget*> out;
    if (GameObject* root = ObjectPoolManager::PoolRootObject()) root->GetComponentsInChildren<DropWiget>(out);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scene = "Main";
    double dropEvery = 0.3;
    bool showAll = false;
    std::vector<char*> engineArgs{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--scene" && i + 1 < argc)
            scene = argv[++i];
        else if (a == "--show-all")
            showAll = true;
        else if (a == "--drop" && i + 1 < argc)
            dropEvery = std::atof(argv[++i]);
        else
            engineArgs.push_back(argv[i]);
    }

    const int32_t tokensAtStart = UserData::Token();
    double nextDrop = 0.0;
    EngineAppDef def;
    def.title = "Tumbla board viewer";
    def.setup = [&](EngineApp& app) {
        RegisterEffectComponents();
        RegisterBoardComponents();
        const std::string file = Resources::FileFor("scenes/" + scene);
        auto tmpl = file.empty() ? nullptr : Resources::ReadSceneFile(file, scene);
        if (!tmpl) {
            EngineLog::Write(LogSeverity::Error, "board_viewer: cannot load scene " + scene);
            app.Host().RequestQuit();
            return;
        }
        app.GetWorld().ActivateScene(tmpl);
        app.GetWorld().AddFramePoller([&] {
            TimerManager::OnUpdate(Time::DeltaTime());
            if (showAll && TNGameSystem::Instance && Time::FrameCount() == 2) {
                TNGameSystem& board = *TNGameSystem::Instance;
                board.RaiseWall(true);
                for (ObjectHandle h : {board.baffles, board.fireworkEffect, board.whale})
                    if (GameObject* o = h.Get()) o->SetActive(true);
                board.VisibleMoon(true);
                board.SetMoonSptState(2);
            }
            if (dropEvery <= 0 || !ItemCreatArea::instance || !TNGameSystem::Instance) return;
            if (Time::GameTime() < nextDrop) return;
            nextDrop = Time::GameTime() + dropEvery;
            const TNGameSystem& board = *TNGameSystem::Instance;
            const glm::vec3 p{EngineRandom::Range(board.spwanPosX.x, board.spwanPosX.y), board.spwanPos.y, board.spwanPos.z};
            ItemCreatArea::instance->Creat(ItemType::Token, 0, DropSound::Play, p);
        });
        AutomationDriver::AddDumpProvider("board", [tokensAtStart](World&) {
            nlohmann::json j;
            int inSlot = 0;
            const auto items = Items();
            for (DropWiget* w : items)
                if (w->OwnerTransform().Position().y > -14.0f) ++inSlot;
            j["items"] = items.size();
            j["inSlot"] = inSlot;
            j["tokensCredited"] = UserData::Token() - tokensAtStart;
            return j;
        });
    };
    return EngineApp::Main(def, static_cast<int>(engineArgs.size()), engineArgs.data());
}
