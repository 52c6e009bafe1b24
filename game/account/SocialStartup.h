#pragma once
// The social account's start-up: registers "UIFacebookPanel",
// "UIAccountPanel" and "UICoverPanel", adds the `social` dump section and,
// in a window, lets the social login stand-in ask its consent question in an
// overlay (headless runs answer from the setting "social.autoAnswer").
// AccountStartup::Install calls Install; AccountSteps::Register calls
// SocialSteps::Register.
//
// Steps:
//   social entry          the settings panel's account entry (FBBindHelper::OpenAccountEntry)
//   social login          presses the open UIFacebookPanel's login button
//   social fail check     the next bind-status check answers code -1 (also: fail bind)
//   social cover          opens UICoverPanel for the bound profile with an empty record
//   social yes            presses the open UICoverPanel's yes button

namespace tumbla {

class World;

namespace SocialStartup {
void Install(World& world);
void ResetForTests();
}  // namespace SocialStartup

namespace SocialSteps {
void Register();
}  // namespace SocialSteps

}  // namespace tumbla
