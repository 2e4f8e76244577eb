// engine/EngineRecords.h
//
// Accessors through which the system reads records that other parts of the
// game own. The landscape keeps the list of placed GPU buildings; the
// tracked-vehicle update and the city generator read it here, one record at
// a time, keeping to the count.
//
// Threads: main thread only.
#pragma once

struct BuildingMarker;

int             GetBuildingCount();        // 0 while the list was never filled
BuildingMarker* GetBuilding(int index);    // index below GetBuildingCount()
