// tests/endtoend/EveningVehicleStep.h
//
// The evening's third step: the round's soldier walks to a parked car, takes
// its seat, drives it along the street and leaves it, then fires at a target
// until the target goes down. The round's soldier starts at the demo city's
// Vigilante HQ building, far from the demo world's cars, so the run's own copy
// of the saved world "City" parks the car, a pistol and the target on the
// street in front of him before the game starts.
#pragma once

#include <string>

class CScriptedGame;

// Rewrites the tree's "data/maps/City.xml" so that its car, its pistol
// pick-up and a target stand in front of the round soldier's start; "" or
// what could not be done.
std::string PlaceVehicleStepProps(const std::string& game);

// Plays the step on a `width` x `height` screen: "" when it held, else what
// went wrong.
std::string PlayVehicleStep(CScriptedGame& play, int width, int height);
