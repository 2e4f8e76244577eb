// physics/VehicleInstance.cpp
#include "physics/VehicleInstance.h"

#include "physics/TyreFrictionVehicle.h"
#include "physics/VehicleWheelCollide.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

namespace
{
    // 60 / 2π, about 9.55 RPM per radian per second.
    const float kRadiansPerSecondToRPM = 60.0f / (2.0f * 3.14159265f);
    const float kLockedBrakeImpulse    = 1.0e9f;   // a blocked wheel: the tyre decides how much it holds

    D3DXVECTOR3 ToD3DX(const btVector3& v)
    {
        return D3DXVECTOR3(v.x(), v.y(), v.z());
    }

    btVector3 ToBullet(const D3DXVECTOR3& v)
    {
        return btVector3(v.x, v.y, v.z);
    }

    // t is clamped, so values outside the range hold the end values.
    float Lerp(float a, float b, float t)
    {
        return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
    }

    float Fraction(float value, float from, float to)
    {
        // A range of zero width or reversed counts as reached: 1.
        return to > from ? (value - from) / (to - from) : 1.0f;
    }
}

// Piecewise linear through the min RPM (its factor), the optimum (1) and the max RPM (its factor);
// below the min it holds the min factor. With min 1000 at 0.5 and the optimum at 3000, 2000 RPM
// gives 0.75.
float CalculateEngineTorqueFactor(const VehicleEngine& engine, float rpm)
{
    if (rpm > engine.m_MaxRPM)
        return 0.0f;   // the limiter
    if (rpm <= engine.m_OptRPM)
        return Lerp(engine.m_TorqueFactorAtMinRPM, 1.0f, Fraction(rpm, engine.m_MinRPM, engine.m_OptRPM));
    return Lerp(1.0f, engine.m_TorqueFactorAtMaxRPM, Fraction(rpm, engine.m_OptRPM, engine.m_MaxRPM));
}

float CalculateEngineResistanceFactor(const VehicleEngine& engine, float rpm)
{
    // The same shape for engine braking, with no cut-off above the maximum, where it holds the
    // maximum's factor.
    if (rpm <= engine.m_OptRPM)
        return Lerp(engine.m_ResistanceFactorAtMinRPM, engine.m_ResistanceFactorAtOptRPM,
                    Fraction(rpm, engine.m_MinRPM, engine.m_OptRPM));
    return Lerp(engine.m_ResistanceFactorAtOptRPM, engine.m_ResistanceFactorAtMaxRPM,
                Fraction(rpm, engine.m_OptRPM, engine.m_MaxRPM));
}

float ApplyDriverInputCurve(const VehicleDriverInput& input, float position)
{
    const float magnitude = std::min(std::fabs(position), 1.0f);
    if (magnitude <= input.m_DeadZone)
        return 0.0f;
    const float x = (magnitude - input.m_DeadZone) / std::max(1.0f - input.m_DeadZone, 1e-6f);
    const float change = std::clamp(input.m_SlopeChangePointX, 0.0f, 1.0f);
    const float atChange = change * input.m_InitialSlope;
    float y = x <= change ? x * input.m_InitialSlope
                          : atChange + (x - change) * (1.0f - atChange) / std::max(1.0f - change, 1e-6f);
    y = std::clamp(y, 0.0f, 1.0f);
    return position < 0.0f ? -y : y;
}

// Init does nothing until both the chassis and m_pWheelCollide are set.
CVehicleInstance::CVehicleInstance(btRigidBody* chassis)
    : m_pChassis(chassis),
      m_pRaycastVehicle(nullptr),
      m_Data(),
      m_DriverInput(),
      m_Steering(),
      m_Engine(),
      m_Transmission(),
      m_Brake(),
      m_Suspension(),
      m_Aerodynamics(),
      m_VelocityDamper(),
      m_pWheelCollide(nullptr),
      m_Tyremarks(),
      m_DriverStatus(),
      m_Wheels(),
      m_CenterOfMass(0.0f, 0.0f, 0.0f),
      m_EntitySlot(-1),
      m_RPM(0.0f),
      m_CurrentGear(0),
      m_IsReversing(false),
      m_ClutchDelayRemaining(0.0f),
      m_BrakeBlockTime(0.0f),
      m_SteeringAngle(0.0f)
{
}

// The instance owns the friction vehicle and the wheel collide and deletes both.
CVehicleInstance::~CVehicleInstance()
{
    delete m_pRaycastVehicle;
    delete m_pWheelCollide;
}

int CVehicleInstance::GetNumWheels() const
{
    // Clamped so every loop over the wheels stays inside the fixed arrays.
    return std::clamp(m_Data.m_NumWheels, 0, kMaxVehicleWheels);
}

void CVehicleInstance::Init(btCollisionWorld* world)
{
    if (m_pChassis == nullptr || m_pWheelCollide == nullptr)
        return;
    m_pWheelCollide->m_pWorld = world;
    m_pWheelCollide->m_pChassis = m_pChassis;
    btRaycastVehicle::btVehicleTuning tuning;
    delete m_pRaycastVehicle;
    // Any earlier friction vehicle is replaced; the wheel collide, given the world and chassis
    // just above, serves as its raycaster.
    m_pRaycastVehicle = new CTyreFrictionVehicle(tuning, m_pChassis, m_pWheelCollide, this);
    m_pRaycastVehicle->setCoordinateSystem(0, 1, 2);   // right x, up y, forward z

    // A static chassis counts as mass 1 here, only to size the suspension force cap.
    const float chassisMass = m_pChassis->getInvMass() > 0.0f ? 1.0f / m_pChassis->getInvMass() : 1.0f;
    for (int i = 0; i < GetNumWheels(); ++i)
    {
        const VehicleSuspensionWheel& suspension = m_Suspension.m_Wheels[i];
        const VehicleWheelParams& params = m_Data.m_WheelParams[i];
        // One tuning record, rewritten for each wheel before addWheel reads it.
        tuning.m_suspensionStiffness = suspension.m_Strength;
        tuning.m_suspensionCompression = suspension.m_DampingCompression;
        tuning.m_suspensionDamping = suspension.m_DampingRelaxation;
        // The suspension length in metres becomes Bullet's centimetres.
        tuning.m_maxSuspensionTravelCm = suspension.m_Length * 100.0f;
        tuning.m_frictionSlip = params.m_Friction;
        // Caps the suspension force, and so the tyre load PrepareContact clamps to it, at 1000
        // times the chassis mass.
        tuning.m_maxSuspensionForce = chassisMass * 1000.0f;
        // Hardpoints are in chassis space but the body's origin is the centre of mass, so they are
        // shifted by it.
        const btVector3 connection = ToBullet(suspension.m_HardpointChassisSpace - m_CenterOfMass);
        // The axle lies along -x; the radius is at least 0.01.
        btWheelInfo& wheel = m_pRaycastVehicle->addWheel(connection, ToBullet(suspension.m_DirectionChassisSpace),
                                                         btVector3(-1.0f, 0.0f, 0.0f), suspension.m_Length,
                                                         std::max(params.m_Radius, 0.01f), tuning,
                                                         m_Steering.m_DoesWheelSteer[i]);
        wheel.m_rollInfluence = 1.0f;   // the roll factor scales it afterwards
        m_Wheels[i] = VehicleWheelState();
        // The surface friction starts at the base, so the tyre's surface ratio starts at 1.
        m_Wheels[i].m_ContactFriction = params.m_Friction;
    }
    m_pWheelCollide->m_pVehicle = this;
    m_DriverStatus = VehicleDriverInputStatus();
    m_CurrentGear = 0;
    m_IsReversing = false;
    // The engine starts at its minimum RPM in gear index 0, going forward.
    m_RPM = m_Engine.m_MinRPM;
}

btTransform CVehicleInstance::GetChassisTransform() const
{
    // The body sits at the centre of mass; taking the rotated offset back gives the chassis
    // origin. SetChassisTransform is the inverse.
    btTransform transform = m_pChassis->getWorldTransform();
    transform.setOrigin(transform.getOrigin() - transform.getBasis() * ToBullet(m_CenterOfMass));
    return transform;
}

void CVehicleInstance::SetChassisTransform(const btTransform& transform)
{
    btTransform body = transform;
    body.setOrigin(transform.getOrigin() + transform.getBasis() * ToBullet(m_CenterOfMass));
    m_pChassis->setWorldTransform(body);
    // The interpolation transform is set too, so interpolation does not start from the old place;
    // activate wakes a sleeping body.
    m_pChassis->setInterpolationWorldTransform(body);
    m_pChassis->activate(true);
}

float CVehicleInstance::GetForwardSpeed() const
{
    if (m_pChassis == nullptr)
        return 0.0f;
    // Signed: negative when rolling backward along the chassis forward axis.
    const btVector3 forward = m_pChassis->getWorldTransform().getBasis() * ToBullet(m_Data.m_ChassisForward);
    return m_pChassis->getLinearVelocity().dot(forward);
}

float CVehicleInstance::GetSpeedMph() const
{
    return GetForwardSpeed() * kMetresPerSecondToMph;
}

float CVehicleInstance::AverageDrivenWheelRadius() const
{
    float sum = 0.0f;
    int count = 0;
    for (int i = 0; i < GetNumWheels(); ++i)
        if (m_Transmission.m_WheelsTorqueRatio[i] > 0.0f)
        {
            sum += m_Data.m_WheelParams[i].m_Radius;
            ++count;
        }
    // Only wheels with a positive torque share count; none, or radii summing to 0, gives 1 so the
    // RPM division holds.
    return count > 0 && sum > 0.0f ? sum / count : 1.0f;
}

// The pedal position drives forward or brakes; with auto reverse a held
// brake at a standstill drives backward, and the accelerator then brakes.
CVehicleInstance::Pedals CVehicleInstance::ReadPedals(float forwardSpeed)
{
    // m_IsReversing persists between calls. From rest with auto reverse, a brake of 0.5 sets it
    // and becomes accelerator 0.5 backward; the accelerator then brakes until the backward speed
    // is within kVehicleStopSpeed, and only then clears it and drives forward.
    const float y = std::clamp(m_DriverStatus.m_PositionY, -1.0f, 1.0f);
    Pedals pedals = { 0.0f, 0.0f };
    if (m_DriverStatus.m_ReverseButtonPressed)
        m_IsReversing = true;
    if (y > 0.0f)
    {
        if (m_IsReversing && forwardSpeed < -kVehicleStopSpeed)
            pedals.brake = y;
        else
        {
            // The reverse button keeps reversing on even while the accelerator drives.
            m_IsReversing = m_DriverStatus.m_ReverseButtonPressed;
            pedals.accelerator = y;
        }
    }
    else if (y < 0.0f)
    {
        // Without auto reverse, or before the vehicle has stopped, the brake pedal only brakes.
        if (!m_IsReversing && (forwardSpeed > kVehicleStopSpeed || !m_DriverInput.m_AutoReverse))
            pedals.brake = -y;
        else
        {
            m_IsReversing = true;
            pedals.accelerator = -y;
        }
    }
    return pedals;
}

void CVehicleInstance::UpdateGears(float transmissionRPM, float deltaTime)
{
    // While the clutch delay runs no shift happens; the delay just counts down.
    if (m_ClutchDelayRemaining > 0.0f)
    {
        m_ClutchDelayRemaining = std::max(0.0f, m_ClutchDelayRemaining - deltaTime);
        return;
    }
    // At least one gear, so index 0 is always valid; reversing parks the forward gear at 0.
    const int gears = std::clamp(m_Transmission.m_NumGears, 1, kMaxVehicleGears);
    if (m_IsReversing)
        m_CurrentGear = 0;
    else if (transmissionRPM > m_Transmission.m_UpshiftRPM && m_CurrentGear < gears - 1)
    {
        ++m_CurrentGear;
        m_ClutchDelayRemaining = m_Transmission.m_ClutchDelayTime;
    }
    else if (transmissionRPM < m_Transmission.m_DownshiftRPM && m_CurrentGear > 0)
    {
        --m_CurrentGear;
        m_ClutchDelayRemaining = m_Transmission.m_ClutchDelayTime;
    }
}

void CVehicleInstance::ApplyDrive(const Pedals& pedals, float deltaTime)
{
    const float forwardSpeed = GetForwardSpeed();
    // The ratio is read before UpdateGears, so a shift shows in the ratio only from the next step.
    const float gearRatio = m_IsReversing ? m_Transmission.m_ReverseGearRatio
                                          : m_Transmission.m_GearsRatio[m_CurrentGear];
    const float ratio = std::fabs(gearRatio * m_Transmission.m_PrimaryTransmissionRatio);
    // 10 m/s on radius 0.5 is 20 rad/s, 191 RPM; with gear 3 and primary 4 the transmission turns
    // at 2292 RPM.
    const float wheelRPM = std::fabs(forwardSpeed) / AverageDrivenWheelRadius() * kRadiansPerSecondToRPM;
    const float transmissionRPM = wheelRPM * ratio;
    UpdateGears(transmissionRPM, deltaTime);

    // Never below the minimum RPM.
    float rpm = std::max(transmissionRPM, m_Engine.m_MinRPM);
    if (pedals.accelerator > 0.0f && rpm < m_Engine.m_ClutchSlipRPM)
        rpm = m_Engine.m_ClutchSlipRPM;   // the clutch slips until the wheels catch up
    m_RPM = rpm;

    // During the clutch delay neither drive nor engine braking reaches the wheels.
    const bool engaged = m_ClutchDelayRemaining <= 0.0f;
    // The handbrake holds the vehicle: no drive reaches any wheel while it is on.
    const bool drives = engaged && !m_DriverStatus.m_HandbrakeButtonPressed;
    const float driveTorque = drives ? pedals.accelerator * m_Engine.m_MaxTorque *
                                            CalculateEngineTorqueFactor(m_Engine, rpm) * ratio
                                      : 0.0f;
    // Engine braking fades as the accelerator rises: full at 0, none at 1.
    const float resistanceTorque = engaged ? (1.0f - pedals.accelerator) * m_Engine.m_MaxTorque *
                                                 CalculateEngineResistanceFactor(m_Engine, rpm) * ratio
                                           : 0.0f;
    // Reverse turns the drive force backward; the tyre friction treats any non-zero force as
    // driving.
    const float direction = m_IsReversing ? -1.0f : 1.0f;

    // Wheel 0's threshold decides blocking for every wheel; the timer grows while the pedal stays
    // at or above it and resets otherwise.
    const bool pedalBlocks = pedals.brake >= m_Brake.m_Wheels[0].m_MinPedalInputToBlock;
    m_BrakeBlockTime = pedalBlocks ? m_BrakeBlockTime + deltaTime : 0.0f;
    for (int i = 0; i < GetNumWheels(); ++i)
    {
        btWheelInfo& wheel = m_pRaycastVehicle->getWheelInfo(i);
        const float radius = std::max(m_Data.m_WheelParams[i].m_Radius, 0.01f);
        const float share = m_Transmission.m_WheelsTorqueRatio[i];
        const VehicleBrakeWheel& brake = m_Brake.m_Wheels[i];
        const bool blocked = (m_DriverStatus.m_HandbrakeButtonPressed && brake.m_IsConnectedToHandbrake) ||
                             (pedalBlocks && m_BrakeBlockTime >= m_Brake.m_WheelsMinTimeToBlock);
        // Torque over radius is a force, and times the step an impulse; the friction solver uses
        // it as the cap on the wheel's forward impulse.
        float brakeImpulse = (pedals.brake * brake.m_MaxBreakingTorque + resistanceTorque * share) / radius *
                             deltaTime;
        if (blocked)
            brakeImpulse = kLockedBrakeImpulse;
        const float engineForce = direction * driveTorque * share / radius;
        // Bullet ignores the brake of a driven wheel; a braking wheel gets no drive.
        wheel.m_engineForce = brakeImpulse > 0.0f && (blocked || pedals.brake > 0.0f) ? 0.0f : engineForce;
        // Each wheel gets either drive or brake, never both: engine resistance alone never takes
        // the drive away, and a wheel without drive falls back to the brake impulse.
        wheel.m_brake = wheel.m_engineForce != 0.0f ? 0.0f : brakeImpulse;
    }
}

void CVehicleInstance::ApplyAerodynamics(float deltaTime)
{
    const btVector3 velocity = m_pChassis->getLinearVelocity();
    const float speed = velocity.length();
    // Drag is ½ρA|v|·Cd·v against the velocity; lift is ½ρA|v|²·Cl along the chassis up.
    const float pressure = 0.5f * m_Aerodynamics.m_AirDensity * m_Aerodynamics.m_FrontalArea * speed;
    btVector3 force = -pressure * m_Aerodynamics.m_DragCoefficient * velocity;
    const btVector3 up = m_pChassis->getWorldTransform().getBasis() * ToBullet(m_Data.m_ChassisUp);
    force += up * (pressure * speed * m_Aerodynamics.m_LiftCoefficient);
    const float mass = m_pChassis->getInvMass() > 0.0f ? 1.0f / m_pChassis->getInvMass() : 0.0f;
    // Extra gravity is an acceleration, so it is scaled by mass; a static chassis gets none. All
    // three go in as one central impulse over the step.
    force += ToBullet(m_Aerodynamics.m_ExtraGravity) * mass;
    m_pChassis->applyCentralImpulse(force * deltaTime);
}

void CVehicleInstance::ApplyVelocityDamping(float deltaTime)
{
    btVector3 spin = m_pChassis->getAngularVelocity();
    // Spin above the collision threshold takes the collision damping instead.
    const float damping = spin.length() > m_VelocityDamper.m_CollisionThreshold
                              ? m_VelocityDamper.m_CollisionSpinDamping
                              : m_VelocityDamper.m_NormalSpinDamping;
    // Damping 2 over 0.01 s keeps 98%; the factor stops at 0, so a large damping halts the spin
    // rather than reversing it.
    spin *= std::max(0.0f, 1.0f - damping * deltaTime);
    m_pChassis->setAngularVelocity(spin);
}

void CVehicleInstance::ReadWheels(float deltaTime)
{
    for (int i = 0; i < GetNumWheels(); ++i)
    {
        VehicleWheelState& state = m_Wheels[i];
        // The transform update forgets the contact of the step: keep it first.
        state.m_InContact = m_pRaycastVehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
        // false: the transform is taken without interpolation.
        m_pRaycastVehicle->updateWheelTransform(i, false);
        const btWheelInfo& wheel = m_pRaycastVehicle->getWheelInfo(i);
        const btTransform& transform = wheel.m_worldTransform;
        const btQuaternion rotation = transform.getRotation();
        state.m_Position = ToD3DX(transform.getOrigin());
        state.m_Rotation = D3DXQUATERNION(rotation.x(), rotation.y(), rotation.z(), rotation.w());
        state.m_HardPoint = ToD3DX(wheel.m_raycastInfo.m_hardPointWS);
        // The ray's reach is the hardpoint plus the rest length and radius along the suspension
        // direction; an airborne wheel reports it as its contact.
        const btVector3 rayEnd = wheel.m_raycastInfo.m_hardPointWS +
                                 wheel.m_raycastInfo.m_wheelDirectionWS *
                                     (wheel.getSuspensionRestLength() + wheel.m_wheelsRadius);
        state.m_RayEndPoint = ToD3DX(rayEnd);
        state.m_ContactPoint = state.m_InContact ? ToD3DX(wheel.m_raycastInfo.m_contactPointWS) : state.m_RayEndPoint;
        state.m_SpinAxis = ToD3DX(wheel.m_raycastInfo.m_wheelAxleWS);
        state.m_SpinVelocity = deltaTime > 0.0f ? wheel.m_deltaRotation / deltaTime : 0.0f;
        // The load impulse over the step gives back a force.
        state.m_FrictionLoad = deltaTime > 0.0f ? m_pRaycastVehicle->GetLoad(i) / deltaTime : 0.0f;
        state.m_SlideSpeed = m_pRaycastVehicle->GetSlideSpeed(i);
        state.m_SkidEnergyDensity = m_pRaycastVehicle->GetSkidEnergy(i);
        // A wheel on the ground adds a tyre-mark point; one in the air ends its mark.
        if (state.m_InContact)
            m_Tyremarks.AddWheelContact(i, state.m_ContactPoint, state.m_SpinAxis, m_Data.m_WheelParams[i].m_Width,
                                        state.m_SkidEnergyDensity);
        else
            m_Tyremarks.LeaveGround(i);
    }
}

// Order matters: steering, drive and aerodynamics are set before updateVehicle, which raycasts,
// springs the chassis and runs the tyre friction; damping and the wheel read-back follow.
void CVehicleInstance::updateAction(btCollisionWorld* /*world*/, btScalar deltaTime)
{
    if (m_pRaycastVehicle == nullptr || deltaTime <= 0.0f)
        return;
    const float forwardSpeed = GetForwardSpeed();
    const float steering = ApplyDriverInputCurve(m_DriverInput, std::clamp(m_DriverStatus.m_PositionX, -1.0f, 1.0f));
    float angle = steering * m_Steering.m_MaxSteeringAngle;
    const float speed = std::fabs(forwardSpeed);
    // Above the full-angle speed the angle falls inversely with speed: max 0.6, full-angle speed
    // 10 and speed 20 give 0.3.
    if (speed > m_Steering.m_MaxSpeedFullSteeringAngle && speed > 0.0f)
        angle *= m_Steering.m_MaxSpeedFullSteeringAngle / speed;
    m_SteeringAngle = angle;
    for (int i = 0; i < GetNumWheels(); ++i)
        // Bullet turns a wheel toward +x for a positive angle; the chassis's right is -x.
        m_pRaycastVehicle->setSteeringValue(m_Steering.m_DoesWheelSteer[i] ? -angle : 0.0f, i);

    ApplyDrive(ReadPedals(forwardSpeed), deltaTime);
    ApplyAerodynamics(deltaTime);
    if (m_Data.m_ExtraTorqueFactor != 0.0f)
    {
        const btVector3 up = m_pChassis->getWorldTransform().getBasis() * ToBullet(m_Data.m_ChassisUp);
        m_pChassis->setAngularVelocity(m_pChassis->getAngularVelocity() -
                                       up * (m_Data.m_ExtraTorqueFactor * angle * deltaTime));
    }
    m_pRaycastVehicle->updateVehicle(deltaTime);
    ApplyVelocityDamping(deltaTime);
    ReadWheels(deltaTime);
}

void CVehicleInstance::debugDraw(btIDebugDraw* /*drawer*/)
{
    // The game draws its own vehicle markers (CHavok::RenderVehicleDebugLines).
}
