// tests/endtoend/EveningHudStep.h
//
// The evening's round seen through its overlays, played inside the round
// the offline step started, with the player in his soldier at the Vigilante
// headquarters: the soldier's HUD (his status text, the compass, the
// experience bar), the help cards paged back and on, the round panel held
// with Tab, the headquarters' shop opened with 1 and a weapon bought (the
// cash falls); then Escape to the strategy view (its take-control button
// and compass), a selection rectangle that takes the player's soldier, the
// strategy camera flown with W, and the take-control button that puts the
// player back in the soldier, whose HUD shows again. The round is left as it
// was found, the player in his soldier, for Escape to open the in-game menu.
// The shop and the rectangle find the soldier where the round put him, at
// the headquarters.
#pragma once

#include <string>

class CScriptedGame;

// Plays the checks on a `width` x `height` screen: "" when they held, else
// what went wrong.
std::string PlayHudAndStrategyStep(CScriptedGame& play, int width, int height);
