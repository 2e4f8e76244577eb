// tests/support/PhysicsTestWorld.h
//
// What the physics tests share: a fresh physics world with its ground (made
// by Init and ResetWorld, torn down by Shutdown), the world harness's clock
// (tests/support/WorldHarness.h) for the test to set, and entity models
// built from MilkShape files written by the shared writer and read back by
// the reader, installed as the LOD-0 mesh of an entity type for the life of
// the object. The console helpers are the harness's too.
#pragma once

#include "models/D3DSkinnedMesh.h"
#include "models/MS3DFile.h"
#include "models/MS3DXModel.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/HarnessClock.h"

#include <LinearMath/btVector3.h>

#include <gtest/gtest.h>

#include <string>

// An entity model made from file records: the model's records as the reader
// returns them, and a mesh with one vertex per triangle corner, one subset
// per group, and its joints' kinds from their names.
class CTestEntityModel
{
public:
    CTestEntityModel(int type, const MS3DFileData& file);
    ~CTestEntityModel();

    int              m_Type;
    CMS3DXModel      m_Model;
    CD3DSkinnedMesh* m_pMesh;
    CD3DSkinnedMesh* m_pSaved;
};

// A box group in a file: corners from minimum to maximum, bound to a joint.
void AddTestBox(MS3DFileData* file, const char* group, float x0, float y0, float z0, float x1, float y1, float z1,
                int joint = -1);

// The world's static collision triangles, however the bodies hold them (a
// triangle mesh per model, or a body per keyframed triangle): those whose
// box holds the point (with a small slack), and all of them.
int TrianglesAt(const btVector3& point);
int CountStaticTriangles();

// Test fixture: the engine's clock replaced while the fixture lives, a
// world with its ground.
class PhysicsWorldTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CHarnessClock m_Clock;
};
