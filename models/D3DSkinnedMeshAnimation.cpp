// The skeleton of a skinned mesh: joints built from the model and given a
// kind by name, posed from the keys and the owner's inputs, and two
// animations blended into one body.
#include "engine/EngineLog.h"
#include "models/D3DSkinnedMesh.h"

#include "engine/EngineCore.h"
#include "models/CharacterAnimationSet.h"
#include "models/MS3DXModel.h"
#include "models/ModelOwner.h"
#include "platform/d3d9/D3DXMath.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace
{
    const double kPi = 3.141592653589;
    const float  kHalfPi = 1.5707963267945f;
    // ComputeSkinning divides world-space offsets by this to get model units, so a lift of 2.0
    // becomes about 8.89.
    const float  kModelScale = 0.225f;
    // Bound for the vertical joint offset the owner reports, in both directions: an offset.y of
    // 3.5 is clamped to 2.0 and one of -3.5 to -2.0.
    const float  kMaxWheelOffset = 2.0f;
    const int    kTreadDescription = 10;   // keeps its own wheel rotation

    // Joint kinds the pose treats.
    enum JointKind
    {
        // Compared with SkinnedJoint::m_Kind, which JointKindOf fills from kJointKindRules. A
        // joint that matches no rule has kind 0, and any kind not handled in ApplyJointKind falls
        // to its default and keeps its keyed pose.
        kKindRotor = 1, kKindDropshipRotor = 2, kKindTurret = 3, kKindBarrel = 4, kKindTurbine = 5,
        kKindCopterTail = 6, kKindWheel = 7, kKindSteerWheel = 8, kKindTreadLeft = 12, kKindTreadRight = 13,
        kKindTrackLeft = 14, kKindTrackRight = 15, kKindKeyframed = 21, kKindDropshipDoors = 22,
        kKindDoorLeft = 23, kKindDoorRight = 24, kKindRoofDoorLeft = 25, kKindRoofDoorRight = 26,
        kKindSteering = 27, kKindRocketYaw = 32, kKindRocketPitch = 33,
    };

    // Human aim: the spine joints share the yaw, the head takes the pitch.
    const int   kAimJoints[3] = { 3, 4, 5 };
    // The three shares add up to 1, so the spine joints together turn by the whole turretYaw. A
    // yaw of 0.8 gives 0.2, 0.3 and 0.3 to joints 3, 4 and 5. The joints are chosen by index, not
    // by name.
    const float kAimShares[3] = { 0.25f, 0.375f, 0.375f };
    // Joint index that gets headPitch as an X rotation when humanAim is set.
    const int   kHeadJoint = 6;

    // Computed in double and then narrowed, so 90 gives about 1.5708.
    float Radians(float degrees) { return static_cast<float>(degrees * kPi / 180.0); }

    // Any axis character other than 'x' or 'y' gives a Z rotation. The translation then overwrites
    // row 3, which holds it in D3DX's row-vector layout, so the joint turns in place and then
    // moves to the translation.
    D3DXMATRIX RotationWith(char axis, float angle, const D3DXVECTOR3& translation)
    {
        D3DXMATRIX m;
        if (axis == 'x')
            D3DXMatrixRotationX(&m, angle);
        else if (axis == 'y')
            D3DXMatrixRotationY(&m, angle);
        else
            D3DXMatrixRotationZ(&m, angle);
        m(3, 0) = translation.x;
        m(3, 1) = translation.y;
        m(3, 2) = translation.z;
        return m;
    }

    // Reads back the row-3 translation that RotationWith and PoseJointFromKeys write.
    D3DXVECTOR3 Translation(const D3DXMATRIX& m) { return D3DXVECTOR3(m(3, 0), m(3, 1), m(3, 2)); }

    // A whole-name rule needs an exact match. Any other rule matches when m_Text, or the optional
    // m_OtherText, appears anywhere in the name.
    bool NameMatches(const JointKindRule& rule, const char* name)
    {
        if (rule.m_WholeName)
            return strcmp(name, rule.m_Text) == 0;
        return strstr(name, rule.m_Text) || (rule.m_OtherText && strstr(name, rule.m_OtherText));
    }

    // The first matching rule wins, so the order of kJointKindRules decides names that several
    // rules could match. It returns 0 when no rule matches.
    int32_t JointKindOf(const char* name)
    {
        for (const JointKindRule& rule : kJointKindRules)
            if (NameMatches(rule, name))
                return rule.m_Kind;
        return 0;
    }

    // The position of a joint in model space as posed: the origin through its
    // absolute bind and skinning matrices.
    D3DXVECTOR3 PosedJointPosition(const SkinnedJoint& joint)
    {
        // Row vectors apply the bind first and then the skinning. For a joint whose skinning is
        // m_InverseBind * m_Final with an invertible bind, the product comes to m_Final.
        D3DXMATRIX m = joint.m_AbsoluteBind * joint.m_Skinning;
        D3DXVECTOR3 origin(0, 0, 0);
        D3DXVECTOR4 out;
        D3DXVec3Transform(&out, &origin, &m);
        // Homogeneous divide. A w of zero returns the coordinates unscaled instead of dividing by
        // zero.
        return out.w != 0.0f ? D3DXVECTOR3(out.x / out.w, out.y / out.w, out.z / out.w)
                             : D3DXVECTOR3(out.x, out.y, out.z);
    }

    // Lerps from the previous mesh's joint to this mesh's joint. With before x=2, now x=4 and
    // factor 0.25, it gives 2.5. When previous is null or lacks the joint, the current position is
    // returned unchanged. The caller must keep joint inside mesh->m_Joints.
    D3DXVECTOR3 BlendedJointPosition(CD3DSkinnedMesh* mesh, CD3DSkinnedMesh* previous, float factor, int32_t joint)
    {
        D3DXVECTOR3 position = PosedJointPosition(mesh->m_Joints[joint]);
        if (previous && joint < static_cast<int32_t>(previous->m_Joints.size()))
        {
            D3DXVECTOR3 before = PosedJointPosition(previous->m_Joints[joint]);
            position = before + (position - before) * factor;
        }
        return position;
    }

    // Copies the posed matrices but not parent, kind, name or keys. When previous has the joint,
    // the skinning is rebuilt from the blended finals with out's own inverse bind, not from's.
    void CopyJointPose(SkinnedJoint* out, const SkinnedJoint& from, CD3DSkinnedMesh* previous, int32_t index,
                       float factor)
    {
        out->m_Skinning = from.m_Skinning;
        out->m_LocalPose = from.m_LocalPose;
        out->m_Final = from.m_Final;
        out->m_LocalBind = from.m_LocalBind;
        out->m_AbsoluteBind = from.m_AbsoluteBind;
        if (previous && index < static_cast<int32_t>(previous->m_Joints.size()))
            out->m_Skinning =
                out->m_InverseBind * BlendJointMatrices(factor, previous->m_Joints[index].m_Final, from.m_Final);
    }
}

// Rebuilds m_Joints from the model. Each joint gets its bind matrices, parent, kind, name and
// vertex box. All inverse binds are then computed, and finally the model's keys become local-pose
// keys in frame units.
void CD3DSkinnedMesh::ClassifyJoints()
{
    FreeJoints();
    const int32_t count = static_cast<int32_t>(m_pModel->m_Joints.size());
    m_Joints.resize(count);
    // Extra joints are still built and posed. Only the uploads in the draw code cut the count to
    // kMaxShaderJoints.
    if (count > kMaxShaderJoints)
        WriteLogLine("WARNING: Model '%s' has %d joints; only the first %d reach the shaders",
                              m_pModel->m_Path, count, kMaxShaderJoints);
    for (int32_t i = 0; i < count; ++i)
    {
        const MS3DXJoint& source = m_pModel->m_Joints[i];
        SkinnedJoint& joint = m_Joints[i];
        // Resets every field so nothing from a previous build survives in the resized vector.
        joint = SkinnedJoint{};
        joint.m_LocalBind = MakeJointMatrix(source.rotation[0], source.rotation[1], source.rotation[2],
                                            source.position[0], source.position[1], source.position[2]);
        joint.m_LocalPose = joint.m_LocalBind;
        joint.m_Parent = -1;
        // An empty parentName keeps -1, which makes the joint a root. Otherwise the first joint
        // whose name matches within kMS3DNameLength is the parent.
        for (int32_t p = 0; p < count && source.parentName[0]; ++p)
            if (strncmp(m_pModel->m_Joints[p].name, source.parentName, kMS3DNameLength) == 0)
            {
                joint.m_Parent = p;
                break;
            }
        joint.m_AbsoluteBind = joint.m_LocalBind;
        // A parent at or after this index has no absolute bind yet, because joints are built in
        // index order. The joint then keeps its local bind as absolute, as a root would.
        if (joint.m_Parent >= i)
            WriteLogLine("WARNING: Joint '%s' of '%s' comes before its parent", source.name,
                                  m_pModel->m_Path);
        else if (joint.m_Parent >= 0)
            joint.m_AbsoluteBind = joint.m_LocalBind * m_Joints[joint.m_Parent].m_AbsoluteBind;
        joint.m_Final = joint.m_AbsoluteBind;
        joint.m_Kind = JointKindOf(source.name);
        // Copies at most kNameLength-1 characters, so the zero left by the reset ends the string.
        strncpy(joint.m_Name, source.name, SkinnedJoint::kNameLength - 1);
        // The box starts inverted so the first vertex sets both corners. Only vertices whose first
        // bone index is this joint count. A joint with no such vertex keeps min 9999 above max
        // -9999.
        joint.m_BoxMin = D3DXVECTOR3(9999.0f, 9999.0f, 9999.0f);
        joint.m_BoxMax = D3DXVECTOR3(-9999.0f, -9999.0f, -9999.0f);
        for (const SkinnedVertex& v : m_SourceVertices)
            if (static_cast<int32_t>(v.boneIndices[0]) == i)
            {
                D3DXVECTOR3 p(v.position[0], v.position[1], v.position[2]);
                D3DXVec3Minimize(&joint.m_BoxMin, &joint.m_BoxMin, &p);
                D3DXVec3Maximize(&joint.m_BoxMax, &joint.m_BoxMax, &p);
            }
        joint.m_BoxCentre = (joint.m_BoxMin + joint.m_BoxMax) * 0.5f;
    }
    // A singular absolute bind gets an identity inverse, so the joint's skinning becomes just its
    // m_Final.
    for (SkinnedJoint& joint : m_Joints)
        if (!D3DXMatrixInverse(&joint.m_InverseBind, nullptr, &joint.m_AbsoluteBind))
            D3DXMatrixIdentity(&joint.m_InverseBind);

    // The smallest key time over all joints. It stays FLT_MAX if joints exist but none has
    // rotation keys, and is 0 for an empty model.
    m_fStartFrame = count > 0 ? FLT_MAX : 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const MS3DXJoint& source = m_pModel->m_Joints[i];
        SkinnedJoint& joint = m_Joints[i];
        const int32_t n = static_cast<int32_t>(source.rotationKeys.size());
        const int32_t positions = static_cast<int32_t>(source.positionKeys.size());
        // Rotation keys set the count. Missing position keys take a zero offset, and position keys
        // beyond that count are ignored.
        if (positions != n && positions != 0)
            WriteLogLine("WARNING: Joint '%s' of '%s' has %d rotation and %d position keys", source.name,
                                  m_pModel->m_Path, n, positions);
        if (n == 0)
            continue;
        // Both arrays have n entries, so the position and rotation keys share their times index by
        // index.
        joint.m_pRotationKeys = new RotationKey[n];
        joint.m_pPositionKeys = new PositionKey[n];
        joint.m_NumRotationKeys = joint.m_NumPositionKeys = n;
        for (int32_t k = 0; k < n; ++k)
        {
            const float* angles = source.rotationKeys[k].value;
            // A key without its position key moves nothing from the rest position.
            static const float kNoOffset[3] = { 0.0f, 0.0f, 0.0f };
            const float* offset = k < positions ? source.positionKeys[k].value : kNoOffset;
            // The key's rotation and offset are applied before the local bind, so each stored key
            // is a whole local pose. PoseJointFromKeys can then use it without adding the bind
            // again.
            D3DXMATRIX local = MakeJointMatrix(angles[0], angles[1], angles[2], offset[0], offset[1], offset[2]) *
                               joint.m_LocalBind;
            // Key times are scaled by the model's m_AnimationFPS, so 0.5 at 30 becomes 15. The
            // time given to AnimateJoints is compared against these scaled times.
            float time = source.rotationKeys[k].time * m_pModel->m_AnimationFPS;
            joint.m_pRotationKeys[k].m_Time = time;
            D3DXQuaternionRotationMatrix(&joint.m_pRotationKeys[k].m_Rotation, &local);
            joint.m_pPositionKeys[k].m_Time = time;
            joint.m_pPositionKeys[k].m_Position = Translation(local);
            m_fStartFrame = std::min(m_fStartFrame, time);
        }
    }
}

// Poses every joint for one frame. Each joint gets its keyed pose, then kind-specific and aim
// overrides. Finals are chained to parents in index order, roots carry the world matrix, and
// ComputeSkinning then derives the shader matrices.
void CD3DSkinnedMesh::AnimateJoints(float time, uint8_t vehiclePhysics, uint8_t humanAim, float turretYaw,
                                    float barrelPitch, float wheelSpin, float headPitch, float controlValue,
                                    int32_t ownerSlot, D3DXMATRIX world)
{
    // Stored even for the rest pose.
    m_fAnimTime = time;
    if (time < 0.0f)
    {
        // The rest pose: the bind pose, which the skinning leaves as it is.
        for (SkinnedJoint& joint : m_Joints)
        {
            joint.m_Final = joint.m_AbsoluteBind;
            // Identity skinning leaves every vertex at its bind position.
            D3DXMatrixIdentity(&joint.m_Skinning);
        }
        return;
    }
    for (SkinnedJoint& joint : m_Joints)
        PoseJointFromKeys(&joint, joint.m_Kind == kKindKeyframed ? controlValue / kHalfPi + 1.0f : time);

    const int32_t count = static_cast<int32_t>(m_Joints.size());
    for (int32_t i = 0; i < count; ++i)
    {
        SkinnedJoint& joint = m_Joints[i];
        // Roots skip ApplyJointKind, the rocket kinds and the aim turns. Only wheel kinds get a
        // pose here.
        if (joint.m_Parent < 0)
        {
            if (joint.m_Kind == kKindWheel || joint.m_Kind == kKindSteerWheel)
            {
                // Uses position key 0 with vehicle physics and key 1 without. A missing key puts
                // the wheel at the origin.
                int key = vehiclePhysics ? 0 : 1;
                D3DXVECTOR3 at = key < joint.m_NumPositionKeys ? joint.m_pPositionKeys[key].m_Position
                                                               : D3DXVECTOR3(0, 0, 0);
                joint.m_LocalPose = RotationWith('x', wheelSpin, at);
            }
            // Only roots take the world matrix; children reach it through their parents' m_Final.
            joint.m_Final = joint.m_LocalPose * world;
            continue;
        }
        // ApplyJointKind reads position key 0, so it needs at least one position key.
        if (joint.m_NumPositionKeys > 0)
            ApplyJointKind(&joint, wheelSpin, turretYaw, barrelPitch, controlValue, ownerSlot);
        // The rocket kinds replace the whole local pose, translation included, with a pure
        // rotation. Pitch is taken as radians and yaw as degrees.
        if (joint.m_Kind == kKindRocketPitch)
            D3DXMatrixRotationX(&joint.m_LocalPose, barrelPitch);
        else if (joint.m_Kind == kKindRocketYaw)
            D3DXMatrixRotationY(&joint.m_LocalPose, Radians(turretYaw));
        // Each turn is applied after the local pose, so it rotates about the parent's Z axis and
        // moves the joint's position along with its orientation.
        if (humanAim)
        {
            for (int a = 0; a < 3; ++a)
                if (i == kAimJoints[a])
                {
                    D3DXMATRIX turn;
                    D3DXMatrixRotationZ(&turn, kAimShares[a] * turretYaw);
                    joint.m_LocalPose = joint.m_LocalPose * turn;
                }
            if (i == kHeadJoint)
            {
                D3DXMATRIX nod;
                D3DXMatrixRotationX(&nod, headPitch);
                joint.m_LocalPose = joint.m_LocalPose * nod;
            }
        }
        // A parent listed after its child has no pose yet and counts as identity.
        joint.m_Final = joint.m_Parent < i ? joint.m_LocalPose * m_Joints[joint.m_Parent].m_Final : joint.m_LocalPose;
    }
    // Needs every m_Final of this frame, so it must run after the loop.
    ComputeSkinning(vehiclePhysics, ownerSlot);
}

// The local pose at time t from the keys around it; the rest pose outside
// the keys or with a single key.
void CD3DSkinnedMesh::PoseJointFromKeys(SkinnedJoint* joint, float t)
{
    // Starting from the bind means every early return leaves the rest pose.
    joint->m_LocalPose = joint->m_LocalBind;
    // Uses the smaller count, so an unequal pair of key arrays is read only where both exist.
    const int32_t n = std::min(joint->m_NumRotationKeys, joint->m_NumPositionKeys);
    if (n <= 1)
        return;
    for (int32_t k = 1; k < n; ++k)
    {
        const PositionKey& p0 = joint->m_pPositionKeys[k - 1];
        const PositionKey& p1 = joint->m_pPositionKeys[k];
        // The first interval that holds t wins. A t before the first key or after the last is not
        // clamped: with keys at 1 and 10, a t of 12 leaves the bind pose.
        if (!(p0.m_Time <= t && t <= p1.m_Time))
            continue;
        float span = p1.m_Time - p0.m_Time;
        float f = span > 0.0f ? (t - p0.m_Time) / span : 1.0f;   // equal times: the later key
        // Keys at 10 and 20 with t=15 give f=0.5. The position lerps halfway and the rotation
        // slerps halfway.
        D3DXVECTOR3 position = p0.m_Position + (p1.m_Position - p0.m_Position) * f;
        D3DXQUATERNION rotation;
        D3DXQuaternionSlerp(&rotation, &joint->m_pRotationKeys[k - 1].m_Rotation,
                            &joint->m_pRotationKeys[k].m_Rotation, f);
        D3DXMatrixRotationQuaternion(&joint->m_LocalPose, &rotation);
        joint->m_LocalPose(3, 0) = position.x;
        joint->m_LocalPose(3, 1) = position.y;
        joint->m_LocalPose(3, 2) = position.z;
        return;
    }
}

// Replaces the local pose of driven kinds, using position key 0 as the pivot. The caller
// guarantees that key exists.
void CD3DSkinnedMesh::ApplyJointKind(SkinnedJoint* joint, float wheelSpin, float turretYaw, float barrelPitch,
                                     float controlValue, int32_t ownerSlot)
{
    // Clock-driven spins turn in degrees per clock unit. The rotor turns 24 degrees for each unit
    // of m_Clock1.
    const float clock = g_pEngineCore->m_Clock1;
    const D3DXVECTOR3 p0 = joint->m_pPositionKeys[0].m_Position;
    switch (joint->m_Kind)
    {
    case kKindDropshipRotor: joint->m_LocalPose = RotationWith('z', Radians(clock * 32.0f), p0); break;
    // The doors swing about X by -0.34 radians per unit of controlValue.
    case kKindDropshipDoors: joint->m_LocalPose = RotationWith('x', -controlValue * 0.34f, p0); break;
    case kKindRotor: joint->m_LocalPose = RotationWith('y', Radians(clock * 24.0f), p0); break;
    case kKindTurret: joint->m_LocalPose = RotationWith('y', turretYaw, p0); break;
    case kKindBarrel: joint->m_LocalPose = RotationWith('x', barrelPitch, p0); break;
    // m_Clock2 is used directly as an angle in radians.
    case kKindTurbine: joint->m_LocalPose = RotationWith('x', g_pEngineCore->m_Clock2, p0); break;
    case kKindCopterTail: joint->m_LocalPose = RotationWith('x', Radians(clock * 24.0f), p0); break;
    case kKindTreadLeft:
    case kKindTreadRight:
    case kKindWheel:
    case kKindSteerWheel: joint->m_LocalPose = RotationWith('x', wheelSpin, p0); break;
    // Only the translation changes, so the doors keep their keyed rotation. The left door moves
    // +clock along Z and the right door -clock.
    case kKindDoorLeft:
    case kKindDoorRight:
        joint->m_LocalPose(3, 0) = p0.x;
        joint->m_LocalPose(3, 1) = p0.y;
        joint->m_LocalPose(3, 2) = p0.z + (joint->m_Kind == kKindDoorLeft ? clock : -clock);
        break;
    case kKindRoofDoorLeft:
    // A zero angle drops any keyed rotation and leaves the joint at its rest position.
    case kKindRoofDoorRight: joint->m_LocalPose = RotationWith('z', 0.0f, p0); break;
    case kKindSteering:
    {
        ModelOwner owner;
        // The owner's steering angle is read in degrees. Without an owner the joint points
        // straight.
        float angle = ReadModelOwner(ownerSlot, &owner) ? Radians(owner.m_SteeringAngle) : 0.0f;
        joint->m_LocalPose = RotationWith('z', angle, p0);
        break;
    }
    default: break;
    }
}

// Sets each joint's skinning to m_InverseBind * m_Final. For a treaded owner under vehicle
// physics, tracks are then lifted and wheels take their pose from the physics.
void CD3DSkinnedMesh::ComputeSkinning(uint8_t vehiclePhysics, int32_t ownerSlot)
{
    ModelOwner owner;
    // owner is filled only when this holds. The rest of the loop reads it only after treaded
    // passes.
    const bool treaded = vehiclePhysics && ReadModelOwner(ownerSlot, &owner) && owner.m_bTreaded;
    // Counts wheel joints in index order, so the n-th wheel joint reads the owner's n-th wheel
    // slot.
    int32_t wheel = 0;
    const int32_t count = static_cast<int32_t>(m_Joints.size());
    for (int32_t i = 0; i < count; ++i)
    {
        SkinnedJoint& joint = m_Joints[i];
        joint.m_Skinning = joint.m_InverseBind * joint.m_Final;
        if (!treaded)
            continue;
        const bool isWheel = joint.m_Kind == kKindWheel || joint.m_Kind == kKindSteerWheel;
        const bool isTrack = joint.m_Kind == kKindTrackLeft || joint.m_Kind == kKindTrackRight;
        if (!isWheel && !isTrack)
            continue;
        D3DXVECTOR3 offset(0, 0, 0);
        g_ModelOwnerServices.m_pfnGetJointOffset(ownerSlot, i, &offset);
        // The owner's reported height for this joint, clamped to kMaxWheelOffset.
        float lift = std::clamp(offset.y, -kMaxWheelOffset, kMaxWheelOffset);
        if (isTrack)
        {
            // A track only rises or falls: a lift of 1.0 adds about 4.44 model units to Y.
            joint.m_Skinning(3, 1) += lift / kModelScale;
            joint.m_Skinning(3, 3) = 1.0f;
            continue;
        }
        if (wheel >= kMaxModelOwnerWheels)
            continue;   // the owner keeps no data for more wheels
        D3DXMATRIX wheelMatrix = IdentityMatrix();
        D3DXVECTOR3 wheelPosition(0, 0, 0);
        g_ModelOwnerServices.m_pfnGetWheelPose(ownerSlot, wheel, &wheelMatrix, &wheelPosition);
        // The counter advances before the empty check, so an unposed wheel still uses up its slot.
        ++wheel;
        // A vehicle the physics has not posed yet (or never will, far from
        // the camera) hands back an empty matrix: its wheel stays where the
        // model puts it rather than at the world's origin.
        if (wheelMatrix(3, 3) == 0.0f)
            continue;
        // Owners of type kTreadDescription keep the skinning's own rotation. All others take the
        // physics rotation.
        if (owner.m_Type != kTreadDescription)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    joint.m_Skinning(r, c) = wheelMatrix(r, c);
        joint.m_Skinning(3, 3) = 1.0f;
        // The wheel position relative to the owner, plus the lift, in model units. A wheel 1 unit
        // ahead of the owner lands 4.44 model units ahead.
        D3DXVECTOR3 t = (wheelPosition - owner.m_vPosition + D3DXVECTOR3(0, lift, 0)) / kModelScale;
        joint.m_Skinning(3, 0) = t.x;
        joint.m_Skinning(3, 1) = t.y;
        joint.m_Skinning(3, 2) = t.z;
    }
}

// Fills pBody's joints from pUpper and pLower. Joints from splitJoint up to kMaxBlendJoint come
// from pUpper and the rest from pLower, each optionally blended with its previous mesh. Upper
// joints are shifted so the split joint lines up with the lower body.
void CD3DSkinnedMesh::BlendAnimations(CD3DSkinnedMesh* pUpper, int32_t characterSet, CD3DSkinnedMesh* pBody,
                                      CD3DSkinnedMesh* pLower, CD3DSkinnedMesh* pUpperPrevious, float upperFactor,
                                      CD3DSkinnedMesh* pLowerPrevious, float lowerFactor, int32_t splitJoint)
{
    if (!pLower || !pUpper || !pBody)
        return;
    // For the flashlight animation of a valid character set, the split is forced to joint 12
    // whatever the caller passed.
    if (characterSet >= 0 && characterSet < kMaxCharacterSets &&
        pUpper == pCharacterAnimations[characterSet][kUseFlashlightSlot])
        splitJoint = 12;

    // The lower body's split joint minus the upper body's. If the lower joint is at y=5 and the
    // upper at 4.5, every upper joint moves up 0.5. An out-of-range split leaves the offset at
    // zero.
    D3DXVECTOR3 delta(0, 0, 0);
    if (splitJoint >= 0 && splitJoint < static_cast<int32_t>(pUpper->m_Joints.size()) &&
        splitJoint < static_cast<int32_t>(pLower->m_Joints.size()))
        delta = BlendedJointPosition(pLower, pLowerPrevious, lowerFactor, splitJoint) -
                BlendedJointPosition(pUpper, pUpperPrevious, upperFactor, splitJoint);

    const int32_t count = static_cast<int32_t>(pBody->m_Joints.size());
    for (int32_t i = 0; i < count; ++i)
    {
        SkinnedJoint& out = pBody->m_Joints[i];
        // A negative splitJoint takes every joint below kMaxBlendJoint from pUpper with no offset.
        if (i >= splitJoint && i < kMaxBlendJoint)
        {
            // A joint pUpper lacks keeps pBody's previous pose rather than falling back to pLower.
            if (i >= static_cast<int32_t>(pUpper->m_Joints.size()))
                continue;
            CopyJointPose(&out, pUpper->m_Joints[i], pUpperPrevious, i, upperFactor);
            // The offset goes into the skinning's translation row, after any blend.
            out.m_Skinning(3, 0) += delta.x;
            out.m_Skinning(3, 1) += delta.y;
            out.m_Skinning(3, 2) += delta.z;
        }
        else if (i < static_cast<int32_t>(pLower->m_Joints.size()))
        {
            CopyJointPose(&out, pLower->m_Joints[i], pLowerPrevious, i, lowerFactor);
        }
    }
}

// Slerps the rotations and lerps the translations, so any scale in the inputs is lost. With
// translations 2 and 6 and f=0.25, the result is 3. The matrix from D3DXMatrixRotationQuaternion
// supplies the last column.
D3DXMATRIX BlendJointMatrices(float f, const D3DXMATRIX& m1, const D3DXMATRIX& m2)
{
    D3DXQUATERNION q1, q2, q;
    D3DXQuaternionRotationMatrix(&q1, &m1);
    D3DXQuaternionRotationMatrix(&q2, &m2);
    D3DXQuaternionSlerp(&q, &q1, &q2, f);
    D3DXMATRIX out;
    D3DXMatrixRotationQuaternion(&out, &q);
    for (int c = 0; c < 3; ++c)
        out(3, c) = m1(3, c) + (m2(3, c) - m1(3, c)) * f;
    return out;
}
