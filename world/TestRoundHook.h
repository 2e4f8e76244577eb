// world/TestRoundHook.h
//
// A test hook for the whole program: when the environment variable
// SKARNHOLD_TEST_ROUND holds "<game mode> <seconds>", the first frame
// leaves the main menu as a player does (the practice card of that mode,
// then Play on the start-game screen), waits for the world start to finish
// (at most 20 world updates: a tree without a world plays on the bare
// ground), and starts the round (the round's
// units - one vigilante of team 0 for the player and two bikers of team 1 -
// and direct control of the vigilante, who is given a pistol),
// plays the given seconds through synthetic SDL input - the forward key,
// then crouching on the move, a jump, aiming and firing with the mouse, and
// last the reload key - logs the controlled soldier's place, crouch flag,
// animations, clip, last shot, reserve and reload flag at the start, at the
// end of each phase ("walk", "crouch", "jump", "fire") and at the end,
// and then exits the program the way the console's `exit` does. Without
// the variable it does nothing. With the scene smoke asked for as well
// (world/SceneSmokeHook.h) the round starts and the scene smoke runs in
// place of the play.
//
// The round's units stand in for the city's population, which the world
// start places once it is built.
//
// A second hook, for the entity screenshot: when SKARNHOLD_TEST_ENTITY_SCENE
// holds a number of seconds (1 to 600), the main menu is left for a Vigilante
// world as the round hook leaves it, the world updates hold the view still
// over the ground once the picture has faded in and log "Entity scene: empty
// view"; once the game's first screenshot
// ("data\screenshots\Skarnhold_Screenshot0.bmp") exists they place one
// soldier and one tank in front of the view and a second soldier further
// ahead, all of the player's team (team 0, made the local team;
// none controlled), and a moment later log where the first two stand on the
// screen ("Entity scene: soldier at pixel (x, y), vehicle at pixel (x, y)")
// and where the second soldier and his unit marker are ("Entity scene:
// marked soldier at pixel (x, y), his marker at pixel (x, y)", a point on
// the ring at the marker's top). Once the second screenshot exists they remove
// the three and the city's traffic, walkers included, send no more traffic,
// raise the eye 600 units and look down through a 6-degree field of view
// toward the far unit's place and, a moment later, log "Entity scene: the
// near units are gone; N people ahead"; once the third exists they place a
// tank 6000 units ahead on the ground, where only its imposter draws it,
// say whether anything stands between it and the eye, and a moment later
// log where its imposter shows ("Entity scene: far unit at pixel (x, y),
// ..." with its imposter record's flags); once the fourth exists they remove
// the tank and log "Entity scene: the far unit is gone; N people ahead";
// once the fifth screenshot exists they log "Entity scene: done; exiting",
// give back the field of view and the traffic asked for, and exit the
// program. The pictures differ where the entities, the marker and the far
// unit stand. When the seconds run out first, the hook logs so and exits. The entities stand in for the
// city's population until the world start places it.
//
// Threads: main thread only, from the world update, and from the frame
// while the main menu holds the world still.
#pragma once

const char kTestRoundVariable[] = "SKARNHOLD_TEST_ROUND";
const char kTestEntitySceneVariable[] = "SKARNHOLD_TEST_ENTITY_SCENE";

// From the start of every world update; runs the entity-scene hook too.
void RunTestRoundHook();
void RunTestEntitySceneHook();
