// tests/endtoend/EveningHudStep.h
//
// The evening's round seen through its overlays, played inside the round
// the offline step started, with the player in his soldier after the car
// step: the soldier's HUD (his status text, the compass, the experience
// bar), the help cards paged back and on, the round panel held with Tab;
// then Escape to the strategy view (its take-control button and compass), a
// selection rectangle that takes the player's soldier, the strategy camera
// flown with W, and the take-control button that puts the player back in
// the soldier, whose HUD shows again. The round is left as it was found, the
// player in his soldier, for Escape to open the in-game menu. The shop is
// not played here: it sells at the headquarters, and a weapon bought there
// before the car step would keep the soldier's hand from the pistol on the
// street.
#pragma once

#include <string>

class CScriptedGame;

// Plays the checks on a `width` x `height` screen: "" when they held, else
// what went wrong.
std::string PlayHudAndStrategyStep(CScriptedGame& play, int width, int height);
