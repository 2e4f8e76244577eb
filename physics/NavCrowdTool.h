// physics/NavCrowdTool.h
//
// The crowd tool drives a DetourCrowd crowd of up to 1024 agents on the
// navigation mesh: the world editor's pathfinding tool places agents and
// gives them a move target, and UpdateNavMesh steps the crowd every frame.
// It keeps a short trail of positions per agent and two histories of the
// update (time and velocity samples) for display.
//
// The builder owns one tool, made anew by every build and import
// (TileNavMesh::HandleTools), so agents, trails and targets do not outlive a
// build. Main thread only.
#pragma once

#include <DetourCrowd.h>
#include <DetourNavMesh.h>

class NavMeshBuilder;

// Obstacle-avoidance settings of one quality level of the crowd.
struct NavAvoidanceLevel
{
    float         m_VelocityBias;
    unsigned char m_AdaptiveDivisions;
    unsigned char m_AdaptiveRings;
    unsigned char m_AdaptiveDepth;
};

const int kNavAvoidanceLevels = 4;
extern const NavAvoidanceLevel kNavAvoidanceTable[kNavAvoidanceLevels];

class CNavCrowdTool
{
public:
    static const int kMaxAgents          = 1024;
    static const int kTrailLength        = 4;
    static const int kHistorySize        = 256;
    static const int kMaxAvoidanceSamples = 2048;
    static const int kAgentUpdateFlags   = 31;   // turns, avoidance, separation, both optimisations
    static const int kAgentAvoidanceType = 3;
    static constexpr float kAgentSeparationWeight = 5.0f;
    static constexpr float kCollisionQueryRangeScale = 12.0f;   // of the agent radius
    static constexpr float kPathOptimizationRangeScale = 30.0f;

    struct AgentTrail
    {
        float m_Trail[kTrailLength * 3];
        int   m_Head;   // advances modulo kTrailLength
    };

    struct ValueHistory
    {
        float m_Samples[kHistorySize];
        int   m_Head;
    };

    CNavCrowdTool();
    virtual ~CNavCrowdTool();

    virtual void Init(NavMeshBuilder* builder);
    virtual void Reset();                        // clears every agent
    virtual void HandleRender();
    virtual void HandleRenderOverlay();
    virtual void HandleUpdate(float deltaTime);  // steps the crowd only while running

    // The agent's index, or -1 when the crowd refuses it.
    int  AddAgent(float maxAcceleration, float maxSpeed, float radius, float height, const float* position);
    void SetMoveTarget(const float* position);
    void Update(float deltaTime);                // seconds
    void HandleStep();                           // one step of 1/20 s that stops the tool; unused
    bool HasCrowd() const;   // the crowd of the builder's current mesh
    static void AddSample(ValueHistory* history, float value);

    NavMeshBuilder*       m_pBuilder;   // not owned
    dtNavMesh*            m_pNavMesh;   // the mesh and crowd last initialised with
    dtCrowd*              m_pCrowd;
    float                 m_TargetPosition[3];
    dtPolyRef             m_TargetRef;
    dtCrowdAgentDebugInfo m_AgentDebug;   // its avoidance record is owned
    AgentTrail            m_Trails[kMaxAgents];
    ValueHistory          m_CrowdTotalTime;     // ms per update
    ValueHistory          m_CrowdSampleCount;   // velocity samples per update

    // Display options; the agents' parameters do not read them.
    float m_ObstacleAvoidanceType = 3.0f;
    float m_SeparationWeight      = 2.0f;
    bool  m_AnticipateTurns;
    bool  m_Optimize;
    bool  m_ObstacleAvoidance;
    bool  m_Separation;

    bool  m_Run = true;
};
