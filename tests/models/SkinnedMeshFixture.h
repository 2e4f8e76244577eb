// tests/models/SkinnedMeshFixture.h
//
// Models for the skinned-mesh tests, made with the MilkShape writer: a small
// human (eleven joints, one box per limb, a swing of arms and legs over
// thirty frames) and helpers that turn a file's records into the extended
// model a mesh is built from, or write it into the test's data root.
#pragma once

#include "models/MS3DFile.h"

#include <string>

class CMS3DXModel;

namespace fixture
{
    // Joints: 0 Bip01 (root), 1 pelvis, 2 spine, 3 spine1, 4 spine2, 5 neck,
    // 6 head, 7 arm_left, 8 arm_right, 9 leg_left, 10 leg_right.
    const int kHumanJoints = 11;

    MS3DFileData MakeHuman();

    // A copy of the records in the extended model, with its path set.
    CMS3DXModel* ModelFromFile(const MS3DFileData& file, const std::string& path);

    // Writes the file under the data root and returns the model read back
    // from the records, with the Windows-style path of that file.
    CMS3DXModel* WriteAndModel(const MS3DFileData& file, const std::string& windowsPath);
}
