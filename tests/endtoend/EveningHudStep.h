// tests/endtoend/EveningHudStep.h
//
// The evening's round seen through its overlays, in two parts played inside
// the round the offline step started.
//
// The shop, first, with the player in his soldier where the round put him,
// at the Vigilante headquarters: 1 opens its shop, the buy button buys a
// weapon (the game logs the price and the cash left, and the status text's
// cash figure changes), and G drops the weapon again, so that the car step
// takes its pistol with an empty hand.
//
// Then, after the car step: the soldier's HUD (his status text, the
// compass, the experience bar), the help cards paged back and on, the round
// panel held with Tab; Escape to the strategy view (its take-control button
// and compass), a selection rectangle that takes the player's soldier, the
// strategy camera flown with W, a unit's label beside the pointer over him
// (a gang member placed with the console's test-unit key where the pointer
// points, as the soldier stands far out of the view by then), and the
// take-control button that puts the player back in the soldier, whose HUD
// shows again. The round is left as
// it was found, the player in his soldier, for Escape to open the in-game
// menu.
#pragma once

#include <string>

class CScriptedGame;

// Plays the shop on a `width` x `height` screen: "" when it held, else what
// went wrong; `weapon` gets the bought weapon's name.
std::string PlayShopStep(CScriptedGame& play, int width, int height, std::string* weapon);

// Plays the HUD and strategy checks: "" when they held, else what went
// wrong. `dropped` names the weapon the shop step bought and dropped,
// which the soldier must not have taken up again on his way.
std::string PlayHudAndStrategyStep(CScriptedGame& play, int width, int height, const std::string& dropped);
