// The pose of a human character: the two animation channels with their
// cross-fades blended into the body model, the ragdoll pose, the seat pose,
// the idle choice, and the constants a drawing pass hands the effect.
#include "engine/Console.h"
#include "entities/CharacterPose.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"
#include "models/CharacterAnimationSet.h"
#include "models/D3DSkinnedMesh.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "world/WeaponDefinition.h"

#include <algorithm>

namespace
{
    // Seat offsets of a vehicle row are multiplied by this before they turn with the vehicle.
    const float   kVehicleScale = 0.225f;
    // FrameOf raises every computed frame to this: at 30 frames a second, a time of 0.02 gives 0.6
    // and is posed at 1.5.
    const float   kFirstFrame = 1.5f;        // the frame a channel never goes below
    const int32_t kCharacterSet = 0;
    // Drawn by rand() % 8, so ANIM_IDLE comes 4 times in 8, watching 3 times and checking the
    // weapon once.
    const int32_t kIdleCandidates[8] = { ANIM_IDLE, ANIM_IDLE, ANIM_IDLE, ANIM_IDLE_WATCHING,
                                         ANIM_IDLE_CHECK_WEAPON, ANIM_IDLE, ANIM_IDLE_WATCHING, ANIM_IDLE_WATCHING };

    // An empty level-of-detail slot falls back to level 0 of the same model; an index out of range
    // gives null, which the caller logs.
    CD3DSkinnedMesh* BodyModel(int32_t model, int32_t lod)
    {
        if (model < 0 || model >= kMaxEntityModels || lod < 0 || lod >= kEntityModelLods)
            return nullptr;
        return pEntityModels[model][lod] != nullptr ? pEntityModels[model][lod] : pEntityModels[model][0];
    }

    CD3DSkinnedMesh* Animation(int32_t id)
    {
        if (id < 0 || id >= kCharacterSetSlots)
            return nullptr;
        return pCharacterAnimations[kCharacterSet][id];
    }

    // Every copy between the body's joints and m_BoneMatrices stops at the smaller of the model's
    // joint count and kMaxBones, so neither array is overrun.
    int32_t PosedJoints(CD3DSkinnedMesh* body)
    {
        return std::min<int32_t>(kMaxBones, static_cast<int32_t>(body->m_Joints.size()));
    }

    // The body model comes from a table keyed by model and level of detail, not by entity, so its
    // joints hold whichever pose was written last; this puts back this entity's own.
    void StoredPoseToJoints(CBaseEntity* h, CD3DSkinnedMesh* body)
    {
        for (int32_t i = 0; i < PosedJoints(body); ++i)
            body->m_Joints[i].m_Skinning = h->m_BoneMatrices[i];
    }

    void JointsToStoredPose(CBaseEntity* h, CD3DSkinnedMesh* body)
    {
        for (int32_t i = 0; i < PosedJoints(body); ++i)
            h->m_BoneMatrices[i] = body->m_Joints[i].m_Skinning;
    }

    void SetVector3(ID3DXEffect* effect, const char* name, const D3DXVECTOR3& v)
    {
        const D3DXVECTOR4 value(v.x, v.y, v.z, 1.0f);
        effect->SetVector(name, &value);
    }

    // The ragdoll's bone matrices carry the placement, so the shader moves
    // and scales nothing after them.
    void SetRagdollConstants(CBaseEntity* h, int32_t joints)
    {
        ID3DXEffect* effect = pEntityEffect;
        if (effect == nullptr)
        {
            g_Console.Printf("Error! No entity effect for the ragdoll of entity %d!", h->m_ID);
            return;
        }
        SetVector3(effect, "gGPUCharacterTranslation", D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        SetVector3(effect, "gGPUCharacterScale", D3DXVECTOR3(1.0f, 1.0f, 1.0f));
        effect->SetFloat("fCharacterPreTransformMultScale", h->GetModelScale());
        // With no joints only the placement constants are set.
        if (joints <= 0)
            return;
        // The B matrices go to the effect as the animation matrices and the C matrices as the
        // ragdoll matrices.
        effect->SetMatrixArray("worldAnimationMatrices", h->m_BoneMatricesB, static_cast<uint32_t>(joints));
        effect->SetMatrixArray("worldAnimationMatricesRagdoll", h->m_BoneMatricesC, static_cast<uint32_t>(joints));
    }

    // A fire animation that restarts while the weapon is still firing
    // starts without a fade.
    bool FiresWithoutFade(CBaseEntity* h, int32_t id, double now)
    {
        const WeaponDefinition& weapon = GetWeaponDefinition(h->m_Inventory[h->GetCurrentInventorySlot()].m_Weapon);
        // With a fire animation time of 200 ms and the last shot 150 ms ago, the change gets a
        // start of 0, so the fade's elapsed time is huge, its weight 1 and no fade is drawn.
        return id == weapon.m_AnimFire && now - h->m_LastShotTime < weapon.m_FireAnimTime;
    }

    // One channel's change of animation: the animation shown so far becomes
    // the previous one, faded out from now.
    void NoteChannelChange(CBaseEntity* h, int32_t channel, int32_t id, double now)
    {
        int32_t& shown = h->m_ShownAnimIds[channel];
        PreviousAnimation& previous = channel == 0 ? h->m_PrevAnimA : h->m_PrevAnimB;
        // An unchanged id leaves the previous animation fading as before.
        if (id == shown)
            return;
        previous.m_Id = shown;
        // Called before m_ShownAnimTimes is updated, so the previous animation stays frozen at the
        // time of the last frame it was shown.
        previous.m_Time = h->m_ShownAnimTimes[channel];
        previous.m_Start = FiresWithoutFade(h, id, now) ? 0.0 : now;
        shown = id;
    }

    float FrameOf(CD3DSkinnedMesh* animation, float time)
    {
        return std::max(animation->GetAnimationFPS() * time, kFirstFrame);
    }

    // The orientation without its translation: joints turn with the entity but are not moved,
    // since the position reaches the shader as gGPUCharacterTranslation.
    D3DXMATRIX Rotation(const CBaseEntity* h)
    {
        D3DXMATRIX m = h->m_matOrientation;
        m(3, 0) = m(3, 1) = m(3, 2) = 0.0f;
        m(3, 3) = 1.0f;
        return m;
    }

    void Animate(CD3DSkinnedMesh* animation, float time, CBaseEntity* h)
    {
        animation->AnimateJoints(FrameOf(animation, time), 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, h->m_ID, Rotation(h));
    }

    // The previous animation of a channel while it still fades out, posed at
    // the time it was left; null when there is none to fade from.
    CD3DSkinnedMesh* FadingAnimation(CBaseEntity* h, const PreviousAnimation& previous, CD3DSkinnedMesh* current,
                                     double periodMs, double now, float* weight)
    {
        *weight = 1.0f;
        CD3DSkinnedMesh* animation = Animation(previous.m_Id);
        // No fade when blending is off (below 1), when the previous id is not loaded, or when it
        // is the animation shown now; the weight then stays 1.
        if (gv_anim_blending < 1.0f || animation == nullptr || animation == current)
            return nullptr;
        // The fade runs with the world's speed.
        const double elapsed = (now - previous.m_Start) * gv_worldspeed;
        *weight = static_cast<float>(std::clamp(elapsed / periodMs, 0.0, 1.0));
        // With the 200 ms upper fade, 100 ms after a change at world speed 1 gives weight 0.5; at
        // world speed 2 it gives 1 and the fade is over.
        if (*weight >= 1.0f)
            return nullptr;
        Animate(animation, previous.m_Time, h);
        return animation;
    }

    // Both channels posed and blended into the body; the blend splits at the
    // neck while reloading (but for the pistol reload), else at the spine.
    void AnimateChannels(CBaseEntity* h, CD3DSkinnedMesh* body, double now)
    {
        // The changes are noted before the shown times are overwritten, so each previous animation
        // keeps its last shown time.
        NoteChannelChange(h, 0, h->m_AnimIdA, now);
        NoteChannelChange(h, 1, h->m_AnimIdB, now);
        h->m_ShownAnimTimes[0] = h->m_AnimTimeA;
        h->m_ShownAnimTimes[1] = h->m_AnimTimeB;
        // A monster skips the channel blend; its body joints are stored as they stand.
        if (h->GetPhysicsType() != kPhysicsMonster)
        {
            CD3DSkinnedMesh* upper = Animation(h->m_AnimIdA);
            CD3DSkinnedMesh* lower = Animation(h->m_AnimIdB);
            // A missing animation returns before the pose is stored, so the entity keeps its last
            // pose.
            if (upper == nullptr || lower == nullptr)
            {
                g_Console.Printf("Error! Character animation %d or %d is not loaded (entity %d)!", h->m_AnimIdA,
                                 h->m_AnimIdB, h->m_ID);
                return;
            }
            float upperWeight = 1.0f, lowerWeight = 1.0f;
            CD3DSkinnedMesh* upperBefore = FadingAnimation(h, h->m_PrevAnimA, upper, kFadeUpperMs, now, &upperWeight);
            CD3DSkinnedMesh* lowerBefore = FadingAnimation(h, h->m_PrevAnimB, lower, kFadeLowerMs, now, &lowerWeight);
            h->m_BlendWeights[0] = upperWeight;
            h->m_BlendWeights[1] = lowerWeight;
            Animate(upper, h->m_AnimTimeA, h);
            // When both channels show the same animation mesh it is posed once, at channel A's
            // time.
            if (lower != upper)
                Animate(lower, h->m_AnimTimeB, h);
            // A reload splits at the neck, joint 5, except the pistol reload, which keeps the
            // spine split, joint 2, and so moves the whole upper body.
            const int32_t split =
                h->m_bReloading && h->m_AnimIdA != ANIM_PISTOL_RELOAD ? kReloadSplitJoint : kUpperBodySplitJoint;
            CD3DSkinnedMesh::BlendAnimations(upper, kCharacterSet, body, lower, upperBefore, upperWeight, lowerBefore,
                                             lowerWeight, split);
        }
        // Kept in the entity so that a paused frame or a frame between pose updates can put it
        // back into the shared body.
        JointsToStoredPose(h, body);
    }
}

void PlaceInVehicleSeat(CBaseEntity* entity, int32_t vehicleSlot)
{
    // A slot out of range counts as empty and is logged with the missing entity.
    CBaseEntity* vehicle = vehicleSlot >= 0 && vehicleSlot < kMaxEntities ? g_pEntities[vehicleSlot] : nullptr;
    if (entity == nullptr || vehicle == nullptr)
    {
        g_Console.Printf("Error! PlaceInVehicleSeat() has no entity or no vehicle in slot %d!", vehicleSlot);
        return;
    }
    const int32_t row = vehicle->GetVehicleDefinitionIndex();
    if (row < 0 || row >= kMaxVehicleDefinitions)
    {
        g_Console.Printf("Error! PlaceInVehicleSeat() found no vehicle row for entity %d!", vehicleSlot);
        return;
    }
    const double* seat = g_VehicleDefinitions[row].DriverSeat;
    // A seat of (10, 4, -2) becomes (2.25, 0.9, -0.45), is then turned with the vehicle and added
    // to its position.
    const D3DXVECTOR3 local(static_cast<float>(seat[0]) * kVehicleScale, static_cast<float>(seat[1]) * kVehicleScale,
                            static_cast<float>(seat[2]) * kVehicleScale);
    const D3DXMATRIX turn = Rotation(vehicle);
    D3DXVECTOR4 turned;
    D3DXVec3Transform(&turned, &local, &turn);
    // The divide by w is guarded: a w of zero is taken as 1.
    const float w = turned.w != 0.0f ? turned.w : 1.0f;
    // The models carry no attachment points, so a vehicle without physics
    // is not raised by one.
    entity->m_vPosition = D3DXVECTOR3(turned.x / w, turned.y / w, turned.z / w) + vehicle->m_vPosition;
    // The facing is the vehicle's -X axis turned with it, with its Z mirrored before it sets the
    // orientation.
    const D3DXVECTOR3 side(-1.0f, 0.0f, 0.0f);
    D3DXVECTOR3 forward;
    D3DXVec3TransformNormal(&forward, &side, &turn);
    forward.z = -forward.z;
    entity->SetOrientationFromDirection(forward);
    // Both channels show the seated animation, at time 1.
    entity->m_AnimTimeA = entity->m_AnimTimeB = 1.0f;
    entity->m_AnimIdA = entity->m_AnimIdB = ANIM_SEATED;
}

void ChooseIdleAnimation(CBaseEntity* entity, int32_t* idA, int32_t* idB)
{
    if (entity == nullptr)
    {
        g_Console.Printf("Error! ChooseIdleAnimation() was given no entity!");
        return;
    }
    int32_t candidates[8];
    // Copied so that the replacement for an unarmed soldier never changes the shared table.
    std::copy(std::begin(kIdleCandidates), std::end(kIdleCandidates), candidates);
    // Unarmed, the check-weapon entry becomes watching, so watching comes 4 times in 8.
    if (entity->m_Inventory[entity->GetCurrentInventorySlot()].m_Weapon == kWeaponNone)
        std::replace(std::begin(candidates), std::end(candidates), static_cast<int32_t>(ANIM_IDLE_CHECK_WEAPON),
                     static_cast<int32_t>(ANIM_IDLE_WATCHING));
    IdleTimers& idle = entity->m_IdleTimers;
    // At a physics step of 1/60 s, each call adds about 16.7 ms, so the first choice comes after
    // about 420 calls and only once the animation clock has also reached 4.
    idle.m_IdleMs += CHavok::m_fTimeStep * 1000.0;
    if (idle.m_IdleMs > kIdleChoiceDelayMs && entity->m_AnimationClock >= kIdleChoiceClock)
    {
        // m_IdleMs is not reset here, so after the first delay each choice waits only for the
        // clock to reach 4 again.
        entity->m_AnimationClock = 0.0;
        idle.m_ChoiceTime = GetTimerTime();
        idle.m_ChoiceId = candidates[sys::rand() % 8];
    }
    // Without a new choice the last chosen id is written again, so both channels keep it.
    if (idA != nullptr)
        *idA = idle.m_ChoiceId;
    if (idB != nullptr)
        *idB = idle.m_ChoiceId;
}

void SetGPUCharacterConstants(CBaseEntity* human, int32_t model, int32_t lod, float rate)
{
    if (human == nullptr)
    {
        g_Console.Printf("Error! SetGPUCharacterConstants() was given no entity!");
        return;
    }
    CD3DSkinnedMesh* body = BodyModel(model, lod);
    if (body == nullptr)
    {
        g_Console.Printf("Error! (pEntityModels[%d][%d]) == NULL", model, lod);
        return;
    }
    // While paused the stored pose only goes back into the joints: no effect constants are set and
    // no update time is stamped.
    if (g_Engine.m_Paused)
    {
        StoredPoseToJoints(human, body);
        return;
    }
    const bool ragdoll = human->m_Ragdoll != -1 || human->m_bGPUAnimated;
    if (ragdoll)
        SetRagdollConstants(human, PosedJoints(body));
    const double now = GetTimerTime();
    // A rate of 30 re-poses at most every 33.3 ms; zero, a negative rate or NaN (the negated test
    // catches NaN) never re-poses.
    if (!(rate > 0.0f) || now - human->m_LastSkinUpdate < 1000.0 / rate)
        return;
    human->m_LastSkinUpdate = now;
    if (!ragdoll)
    {
        AnimateChannels(human, body, now);
        return;
    }
    // A ragdoll's pose is its B matrices, copied into the stored pose and then into the body's
    // joints.
    for (int32_t i = 0; i < kMaxBones; ++i)
        human->m_BoneMatrices[i] = human->m_BoneMatricesB[i];
    StoredPoseToJoints(human, body);
}

bool SetCharacterDrawConstants(CBaseEntity* human, ID3DXEffect* effect, int32_t joints)
{
    if (human == nullptr || effect == nullptr)
    {
        g_Console.Printf("Error! SetCharacterDrawConstants() has no entity or no effect!");
        return false;
    }
    const float s = human->GetModelScale();
    SetVector3(effect, "gGPUCharacterTranslation", human->m_vPosition);
    SetVector3(effect, "gGPUCharacterScale", D3DXVECTOR3(s, s, s));
    // Only a civilian type that is not wrecked is coloured; every other character gets white with
    // colouring off.
    const bool civilian = human->m_Type >= ENTITY_TYPE_CIVILIAN_FIRST && human->m_Type <= ENTITY_TYPE_CIVILIAN_LAST &&
                          !human->m_bWrecked;
    const D3DXVECTOR4 white(1.0f, 1.0f, 1.0f, 1.0f);
    const D3DXCOLOR& shirt = human->m_ShirtColor;
    const D3DXCOLOR& pants = human->m_PantsColor;
    const D3DXVECTOR4 shirtColour = civilian ? D3DXVECTOR4(shirt.r, shirt.g, shirt.b, shirt.a) : white;
    const D3DXVECTOR4 pantsColour = civilian ? D3DXVECTOR4(pants.r, pants.g, pants.b, pants.a) : white;
    effect->SetBool("doCivilianShirtColoring", civilian ? 1 : 0);
    effect->SetVector("shirtColor", &shirtColour);
    effect->SetVector("pantsColor", &pantsColour);
    // A count above kMaxBones is cut to it; zero or less sets no matrix array, yet the call still
    // returns true.
    const int32_t count = std::clamp<int32_t>(joints, 0, kMaxBones);
    if (count > 0)
        effect->SetMatrixArray("worldAnimationMatrices", human->m_BoneMatrices, static_cast<uint32_t>(count));
    return true;
}
