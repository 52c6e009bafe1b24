#pragma once
// What a program checks before it starts playing: that its data folder can
// take a save and that its built assets are all there. Each answers an empty
// text when all is well, else one sentence a player can act on.

#include <string>
#include <vector>

namespace tumbla {

class StartupChecks {
public:
    // `folder` must be a folder this process can create files in. Tried for
    // real (a probe file is made and removed): permission bits alone do not
    // tell, for root or on a read-only mount.
    static std::string DataFolderProblem(const std::string& folder);

    // `folder` (empty: none was found) must hold every file of `required`,
    // paths relative to it. `searched` names where the folder was looked for.
    static std::string AssetFolderProblem(const std::string& folder, const std::vector<std::string>& required,
                                          const std::string& searched);
};

}  // namespace tumbla
