#pragma once
// The probability page's text: the local server's odds for the player's
// state now (ShadowServer::ServerOdds) written out line by line, one
// section per draw, with the limits that apply. AccountStartup installs it
// as the info panel's InfoOddsDoor.

#include <string>

namespace tumbla {

namespace ShadowServer {
struct ServerOdds;
}

namespace LiveOdds {

// "12.5%" style: one decimal, "<0.1%" for tiny chances, "100%" for fixed results.
std::string Percent(double chance);
std::string Text(const ShadowServer::ServerOdds& odds);
void InstallDoor();

}  // namespace LiveOdds

}  // namespace tumbla
