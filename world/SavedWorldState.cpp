#include "world/SavedWorldState.h"

#include "engine/CallJournal.h"


namespace
{
    SavedWorldFileBlock EmptyFileBlock()
    {
        SavedWorldFileBlock block;
        block.Md5 = Md5Context{};
        for (char& c : block.FileMD5)
            c = 0;
        return block;
    }
}

SavedWorldState::SavedWorldState()
    : EntityDescriptionFile(EmptyFileBlock()),
      BinaryWorldFile(EmptyFileBlock()),
      GameplayDefinitionFile(EmptyFileBlock()),
      BlueTeamSpawnSize(0.0f),
      RedTeamSpawnSize(0.0f),
      TerrainMaxElevation(0.0f),
      TerrainSkirtYOffset(0.0f),
      SVGRoadScale(0.0f),
      SVGRoadTranslateX(0.0f),
      SVGRoadTranslateY(0.0f),
      CoverageDensity(0),
      CoverageBaseType(0),
      CoverageMinYAngle(0.0f),
      CoverageMaxYAngle(0.0f),
      CoverageImposterTextureType(0),
      EnvironmentSetting(0),
      IsIndoorLevel(false),
      IsArenaLevel(false),
      HasWaterPlane(false),
      ClipCenterTerrainCircle(false),
      DynamicTimeOfDay(false),
      WaterHeight(0.0f),
      FogDistance(0.0f),
      ControlledEntityIndex(0),
      Timestamp(0.0f)
{
    InitSavedWorldState();
}

SavedWorldState::~SavedWorldState()
{
    RecordCall("SavedWorldState::~SavedWorldState");
}

void InitSavedWorldState()
{
    RecordCall("InitSavedWorldState");
}
