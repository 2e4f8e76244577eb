// entities/PoliceDispatch.h
//
// The police scanner and the police sent into the city. A report
// (DispatchPolice) names an incident at a point and its offender: a
// civilian murdered, an officer down, a robbery and the rest of the kinds
// below. The scanner shows its message, and for the kinds with a response
// radius, when the offender is the entity under the player's direct
// control, every police officer within the radius of the point joins team 1
// and locks onto the offender, and police chatter plays. Offences by other
// entities only log. An officer down also sends one police car, hostile at
// once, from 500 to 550 units away. In Gang War the police do not exist:
// the scanner does nothing at all.
//
// SpawnTrafficAroundPoint sends police cars (with two officers each) to
// vehicle nodes around a point: the Bank Heist's police around the bank and
// the car of an officer down. A city without vehicle nodes gets none
// (logged).
//
// Threads: main thread only.
#pragma once

#include <cstdint>

// The kinds of report.
enum PoliceReportKind : int32_t
{
    POLICE_REPORT_CIVILIAN_MURDERED = 0,   // radius 300
    POLICE_REPORT_OFFICER_DOWN      = 1,   // radius 500, and one hostile car
    POLICE_REPORT_DISTURBANCE       = 2,   // radius 200, no message
    POLICE_REPORT_QUIET             = 3,   // nothing happens
    POLICE_REPORT_BACKUP            = 4,
    POLICE_REPORT_SWAT              = 5,
    POLICE_REPORT_SWAT_BACKUP       = 6,
    POLICE_REPORT_ROBBERY           = 7,   // radius 150
};

// Police entity types (entity description numbers).
enum PoliceType : int32_t
{
    POLICE_TYPE_OFFICER_A = 160,
    POLICE_TYPE_OFFICER_B = 161,
    POLICE_TYPE_CAR       = 177,
    POLICE_TYPE_VAN       = 181,
};

const int     kPoliceNodeTries     = 1000;    // random vehicle nodes per car
const float   kPoliceJitter        = 10.0f;   // in x and z
const uint8_t kPoliceTeam          = 1;
const int     kPoliceVanChance     = 4;       // 1 in 4, for the first two cars
const int     kPoliceVanCandidates = 2;
const float   kOfficerSideOffset   = 8.0f;    // the officers stand either side of their car
const int32_t kPoliceChatterIncident = 0;

// The scanner: kind 0..7, the point and the offender's slot (-1 none).
void DispatchPolice(int32_t kind, float x, float y, float z, int32_t offender);

// Sends `count` police cars to vehicle nodes whose ground distance from the
// point lies within [minDistance, maxDistance], each at least `clearance`
// from every police car, with two officers each; with `vans` the first two
// may be vans, and with `hostile` the officers lock onto the controlled
// entity at once. Nothing in Gang War.
void SpawnTrafficAroundPoint(float x, float y, float z, float clearance, float minDistance, float maxDistance,
                             int32_t count, bool vans, bool hostile);
