#pragma once
// The run's report: per style the balances over time, the time to each cash
// rule, the returns per drop, video and day, the credits by source and the
// speed; over all players the draws against their weight tables; and every
// check that failed. As JSON and as one self-contained HTML page (inline SVG).

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SimPlayer.h"

namespace tumbla::sim {

struct CashRule {
    std::string name;   // "tokens", "dollars", "cards"
    double threshold;   // in the balance's own unit
    double cap = 0;     // the balance never exceeds this (0: no cap)
};

struct RunInfo {
    int players = 0;
    int days = 0;
    int jobs = 0;
    bool shortRun = false;
    double alpha = 0.001;
    double wallSeconds = 0;
    std::vector<CashRule> rules;
};

nlohmann::json BuildReport(const RunInfo& info, const std::vector<PlayerResult>& players);
std::string RenderHtml(const nlohmann::json& report);

}  // namespace tumbla::sim
