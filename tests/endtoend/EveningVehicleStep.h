// tests/endtoend/EveningVehicleStep.h
//
// The evening's third step: the round's soldier walks out of the
// headquarters, takes a pistol and fills it at an ammunition box, fires at a
// target until it goes down (after a hit it lives through, as the game's
// log of his hits shows), steps north to a car parked on the road nearest
// to the headquarters, takes its seat, drives it along the road and leaves
// it. The round's soldier starts at the demo city's Vigilante HQ building,
// far from the demo world's props, so the run's own copy of the saved world
// "City" lays the pistol, the box and the target on the line he walks, east
// of him, and the car on that road, found in the tree's road plan, before
// the game starts. The drive is judged from where the game's log puts the
// car as he enters it and as he leaves it, and from the picture beside it.
#pragma once

#include <string>

class CScriptedGame;

// Rewrites the tree's "data/maps/City.xml" so that its pistol pick-up,
// ammunition box and a target stand in front of the round soldier's start
// and its car on the nearest road; "" or what could not be done.
std::string PlaceVehicleStepProps(const std::string& game);

// Plays the step on a `width` x `height` screen: "" when it held, else what
// went wrong.
std::string PlayVehicleStep(CScriptedGame& play, int width, int height);
