#pragma once
// One save point for the game's stores: the player's store (which holds the
// board snapshot) and the local server's store ("serverConfig", balances and
// energy). A checkpoint writes them together and stamps both with the same
// number, so that a start after a kill finds them from one moment: no spent
// energy comes back without its items, no paid-for item is lost.
//
// Write: the board (while live) copies its snapshot into the player's store,
// the number goes up, the player's file is written and then the server's. A
// file that cannot be written is logged as an error and shown to the player
// once (a toast) until a checkpoint succeeds again; the state stays in
// memory and the next save point writes it. After a failed server write the
// next checkpoint writes the server's file first, so that the two files
// never drift more than one checkpoint apart. Before the local server has
// opened its store, only the player's file is written, under the number it
// was loaded with.
//
// Reconcile (before either store is read): each file keeps its previous
// generation beside it (AttributeFile); when a kill fell between the two
// writes of a checkpoint, the newest checkpoint both files have is put back
// in place (the unpaired newer file is kept as "<file>.unpaired"). A missing
// file, or a file without a previous generation, counts as the empty store
// before the first checkpoint (number 0). Files without a number (saved
// before checkpoints existed) are checkpoint 0 and load as they are.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/AtomicFile.h"
#include "game/state/AttrValue.h"

namespace tumbla {

struct ConfigData;

class SaveCheckpoint {
public:
    // Attribute key of the checkpoint number in both stores (an int64).
    static constexpr int32_t kCheckpointKey = 9000;
    static constexpr const char* kServerStoreFile = "serverConfig";

    // The board's snapshot capture, installed while the board is live
    // (nullptr removes it).
    static void SetBoardCapture(std::function<void()> capture);
    // The local server's store, installed when it opens (nullptr data removes it).
    static void SetServerStore(std::string path, std::function<ConfigData*()> data);

    // Writes a checkpoint now; the first failure, if any.
    [[nodiscard]] static IoResult Write();

    // Puts the player's file and the server's file of the data folder back
    // to one checkpoint when a kill split them. True when it changed a file.
    static bool Reconcile(const std::string& playerPath, const std::string& serverPath);

    // The checkpoint number in a store (0 when it has none).
    static int64_t NumberOf(const AttrDic& dic);

    static void ResetForTests();
};

}  // namespace tumbla
