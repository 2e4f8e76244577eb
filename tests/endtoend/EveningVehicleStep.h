// tests/endtoend/EveningVehicleStep.h
//
// The evening's third step: the round's soldier walks out of the
// headquarters, takes a pistol and fills it at an ammunition box, fires at a
// target until it goes down, walks on to a parked car, takes its seat,
// drives it and leaves it. The round's soldier starts at the demo city's
// Vigilante HQ building, far from the demo world's props, so the run's own
// copy of the saved world "City" lays the pistol, the box, the target and
// the car on the line he walks, east of him, before the game starts.
#pragma once

#include <string>

class CScriptedGame;

// Rewrites the tree's "data/maps/City.xml" so that its pistol pick-up,
// ammunition box and car and a target stand in front of the round soldier's
// start; "" or what could not be done.
std::string PlaceVehicleStepProps(const std::string& game);

// Plays the step on a `width` x `height` screen: "" when it held, else what
// went wrong.
std::string PlayVehicleStep(CScriptedGame& play, int width, int height);
