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
// The cars are sent by the traffic manager's SpawnTrafficAroundPoint
// (city/Traffic.h), as are the Bank Heist's police around the bank.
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

const uint8_t kPoliceTeam          = 1;
const int32_t kPoliceChatterIncident = 0;

// The scanner: kind 0..7, the point and the offender's slot (-1 none).
void DispatchPolice(int32_t kind, float x, float y, float z, int32_t offender);
