// entities/VehicleDefinition.cpp
//
// The vehicle description file reader: every vehicle element of
// "data\VehicleDescriptions.xml" fills one row of the table, and the wheels
// of a row are assembled from the "WHEEL_" joints of its entity type's model.
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/EngineLog.h"
#include "entities/VehicleDefinition.h"

#include "engine/GameEngine.h"
#include "entities/EntityDescription.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"
#include "platform/system/Paths.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    // The one file read, and the path that every warning line names.
    const char* const kVehicleFilePath = "data\\VehicleDescriptions.xml";

    // The wheel and suspension values that every wheel of a row shares.
    struct CommonWheelValues
    {
        // Fields left absent in the element stay 0, because a fresh CommonWheelValues is built for
        // each vehicle.
        double yPosition = 0.0;
        double mass = 0.0;
        double radius = 0.0;
        double width = 0.0;
        double friction = 0.0;
        double slipAngle = 0.0;
        double viscosityFriction = 0.0;
        double maxContactBodyAcceleration = 0.0;
        // Used twice: added to yPosition for the hardpoint height, and scaled on its own for each
        // wheel's suspension length.
        double suspensionLength = 0.0;
        double springStrength = 0.0;
        double dampingCompression = 0.0;
    };

    void ReadText(const TiXmlElement* element, const char* name, char* out)
    {
        const char* value = element->Attribute(name);
        // A missing attribute stores the literal "(null)". Longer text is cut to
        // kVehicleNameLength - 1 characters, so out must hold kVehicleNameLength bytes.
        snprintf(out, kVehicleNameLength, "%s", value != nullptr ? value : "(null)");
    }

    const double kMaxVehicleValue = 1e9;     // far beyond any torque, strength or cost of a vehicle
    const double kMinVehicleMass  = 1.0;     // a body of no mass would not move
    const double kMaxVehicleMass  = 1e6;

    // A value that is not a finite number within kMaxVehicleValue is refused
    // with a line naming the file, the vehicle, the item and the text; the
    // value read before (or the default) is kept.
    void ReadDouble(const TiXmlElement* element, const char* name, double* out)
    {
        // A missing or non-numeric attribute returns at once with no line and leaves *out as it
        // was. Only numbers that are infinite, NaN or beyond 1e9 in size are refused; "1e12", for
        // example, is refused and the old value is printed.
        double value = 0.0;
        if (element->QueryDoubleAttribute(name, &value) != TIXML_SUCCESS)
            return;
        if (std::isfinite(value) && std::fabs(value) <= kMaxVehicleValue)
        {
            *out = value;
            return;
        }
        const char* vehicle = element->Attribute("VehicleName");
        g_Console.Printf("WARNING! '%s' vehicle '%s': %s=\"%s\" refused; %g kept", kVehicleFilePath,
                         vehicle != nullptr ? vehicle : "(null)", name, element->Attribute(name), *out);
    }

    // Held to a mass a body can have, with a line when it was not.
    double ClampMass(double mass, const char* vehicle, const char* item)
    {
        // For example, 0 becomes 1 and 2e6 becomes 1e6, each with a warning. A mass already in
        // range comes back unchanged and prints nothing.
        const double held = std::clamp(mass, kMinVehicleMass, kMaxVehicleMass);
        if (held != mass)
            g_Console.Printf("WARNING! '%s' vehicle '%s': %s %g is no mass a body can have; using %g",
                             kVehicleFilePath, vehicle, item, mass, held);
        return held;
    }

    void ReadInt(const TiXmlElement* element, const char* name, int32_t* out)
    {
        // No range check is made here: callers such as ReadChassis clamp the values that need it.
        int value = 0;
        if (element->QueryIntAttribute(name, &value) == TIXML_SUCCESS)
            *out = value;
    }

    // Wheel counts index the 16 wheel records: anything outside is cut to
    // fit, with a line that says so.
    int32_t ClampWheelCount(int32_t count, int row, const char* name)
    {
        // For example, -3 becomes 0 with a warning, while any count from 0 to kMaxVehicleWheels
        // passes silently.
        if (count >= 0 && count <= kMaxVehicleWheels)
            return count;
        int32_t clamped = std::clamp(count, 0, kMaxVehicleWheels);
        g_Console.Printf("WARNING! Vehicle definition %d '%s' asks for %d wheels; using %d!", row, name,
                                  count, clamped);
        return clamped;
    }

    void ReadChassis(const TiXmlElement* element, int row, VehicleDefinition* definition)
    {
        // The clamp runs even when the attribute is absent, so whatever the row held before is
        // held to a body's mass range.
        ReadDouble(element, "ChassisMass", &definition->ChassisMass);
        definition->ChassisMass = ClampMass(definition->ChassisMass, definition->VehicleName, "ChassisMass");
        ReadDouble(element, "ChassisTopSpeed", &definition->ChassisTopSpeed);
        ReadInt(element, "ChassisNumWheels", &definition->ChassisNumWheels);
        definition->ChassisNumWheels = ClampWheelCount(definition->ChassisNumWheels, row, definition->VehicleName);
        // A zero count is kept and only noted. ApplyCommonWheelValues then gives no wheel any
        // values.
        if (definition->ChassisNumWheels == 0)
            g_Console.Printf("NOTE: '%s' vehicle '%s' has ChassisNumWheels 0: no wheels are assembled, and it "
                             "moves only by its own update", kVehicleFilePath, definition->VehicleName);
        ReadInt(element, "ChassisNumAxles", &definition->ChassisNumAxles);
        int32_t perAxle = 0;
        // One count is read and copied into every WheelsPerAxle entry. An absent attribute writes
        // 0 into all of them.
        ReadInt(element, "ChassisNumWheelsPerAxel", &perAxle);
        for (int32_t& entry : definition->WheelsPerAxle)
            entry = perAxle;

        static const char* const kCentre[3] = { "ChassisCenterOfMassX", "ChassisCenterOfMassY",
                                                "ChassisCenterOfMassZ" };
        // Each centre-of-mass axis is converted to world units with kVehicleModelScale, in the
        // same way as the wheel hardpoints.
        for (int axis = 0; axis < 3; ++axis)
        {
            ReadDouble(element, kCentre[axis], &definition->ChassisCenterOfMass[axis]);
            definition->ChassisCenterOfMass[axis] *= kVehicleModelScale;
        }
        ReadDouble(element, "ChassisFriction", &definition->ChassisFriction);
        ReadDouble(element, "ChassisDragCoefficient", &definition->ChassisDragCoefficient);
        ReadDouble(element, "ChassisLiftCoefficient", &definition->ChassisLiftCoefficient);
        ReadDouble(element, "ChassisFrontalArea", &definition->ChassisFrontalArea);
        // The frontal area is scaled once by kVehicleModelScale, like the lengths.
        definition->ChassisFrontalArea *= kVehicleModelScale;
        ReadDouble(element, "ChassisFrictionEqualizer", &definition->ChassisFrictionEqualizer);
        ReadDouble(element, "ChassisNormalClippingAngle", &definition->ChassisNormalClippingAngle);
        ReadDouble(element, "ChassisNormalSpinDamping", &definition->ChassisNormalSpinDamping);
        ReadDouble(element, "ChassisCollisionSpinDamping", &definition->ChassisCollisionSpinDamping);
        ReadDouble(element, "ChassisCollisionThreshold", &definition->ChassisCollisionThreshold);
    }

    CommonWheelValues ReadCommonWheelValues(const TiXmlElement* element)
    {
        // All values start at 0 here rather than from the row, so a row reloaded without an
        // attribute gets 0 for it.
        CommonWheelValues values;
        ReadDouble(element, "WheelYPosition", &values.yPosition);
        ReadDouble(element, "WheelMass", &values.mass);
        ReadDouble(element, "WheelRadius", &values.radius);
        ReadDouble(element, "WheelWidth", &values.width);
        ReadDouble(element, "WheelFriction", &values.friction);
        ReadDouble(element, "WheelSlipAngle", &values.slipAngle);
        ReadDouble(element, "WheelViscosityFriction", &values.viscosityFriction);
        ReadDouble(element, "WheelMaxContactBodyAcceleration", &values.maxContactBodyAcceleration);
        ReadDouble(element, "SuspensionLength", &values.suspensionLength);
        ReadDouble(element, "SuspensionSpringStrength", &values.springStrength);
        ReadDouble(element, "SuspensionSpringDampingCompression", &values.dampingCompression);
        return values;
    }

    // The last entity type whose identifier is the name, -1 for none.
    int FindEntityType(const char* name)
    {
        // The loop runs through the whole list, so when identifiers repeat the last match wins. It
        // gives -1 when nothing matches or the list is empty.
        int found = -1;
        for (size_t i = 0; i < g_EntityDescriptions.size(); ++i)
            if (g_EntityDescriptions[i].Identifier == name)
                found = static_cast<int>(i);
        return found;
    }

    int32_t JointKindOfName(const char* name)
    {
        // The first rule in kJointKindRules that matches decides. A whole-name rule needs exact
        // equality and the others need a substring. Either of a rule's two texts may match, and a
        // null text never does.
        for (const JointKindRule& rule : kJointKindRules)
        {
            auto matches = [&](const char* text) {
                if (text == nullptr)
                    return false;
                return rule.m_WholeName ? strcmp(name, text) == 0 : strstr(name, text) != nullptr;
            };
            if (matches(rule.m_Text) || matches(rule.m_OtherText))
                return rule.m_Kind;
        }
        // 0 means the joint is none of the turret, barrel or muzzle-flash kinds.
        return 0;
    }

    void AssembleWheel(const MS3DXJoint& joint, int32_t jointIndex, int type, const CommonWheelValues& common,
                       int wheelCount, VehicleDefinition* definition)
    {
        // The caller guarantees that wheelCount is below kMaxVehicleWheels and that the joint has
        // at least two position keys.
        VehicleWheel& wheel = definition->Wheels[wheelCount];
        snprintf(wheel.JointName, kWheelJointNameLength, "%s", joint.name);
        wheel.JointIndex = jointIndex;
        // The hardpoint x and z come from the joint's second position key. The y comes from the
        // file's suspension length plus yPosition, not from the joint, so every wheel of the row
        // shares one height.
        wheel.Hardpoint[0] = joint.positionKeys[1].value[0] * kVehicleModelScale;
        wheel.Hardpoint[1] = static_cast<float>((common.suspensionLength + common.yPosition) * kVehicleModelScale);
        wheel.Hardpoint[2] = joint.positionKeys[1].value[2] * kVehicleModelScale;
        wheel.Steer = strstr(joint.name, "STEER") != nullptr;
        // Side -1 means neither LEFT nor RIGHT appears in the name. RIGHT is checked last, so a
        // name containing both ends as 1.
        wheel.Side = -1;
        if (strstr(joint.name, "LEFT") != nullptr)
            wheel.Side = 0;
        if (strstr(joint.name, "RIGHT") != nullptr)
            wheel.Side = 1;
        char word[kMS3DNameLength + 1] = {};
        int axle = 0;
        // The axle is the number after the first whitespace-separated word. "WHEEL_FRONT 1" gives
        // 1, a name with no number gives 0, and "WHEEL_X 5" is held to 1.
        if (sscanf(joint.name, "%32s %d", word, &axle) != 2)
            axle = 0;
        wheel.Axle = std::clamp(axle, 0, 1);
        WriteLogLine("Model %d - Wheel found [ %d/%d ] [ %s ] [ Pos %f %f %f ] [ Axle %d ] [ Side %d ] "
                              "[ Steer %d ]",
                              type, wheelCount + 1, definition->ChassisNumWheels, wheel.JointName,
                              wheel.Hardpoint[0], wheel.Hardpoint[1], wheel.Hardpoint[2], wheel.Axle, wheel.Side,
                              wheel.Steer ? 1 : 0);
    }

    void WalkModelJoints(CMS3DXModel* model, int type, int row, const CommonWheelValues& common,
                         VehicleDefinition* definition)
    {
        // The spawn height is the y of joint 0's second key when present. Otherwise the 0 set by
        // ReadVehicle stays.
        if (!model->m_Joints.empty() && model->m_Joints[0].positionKeys.size() >= 2)
            definition->ModelSpawnHeight = model->m_Joints[0].positionKeys[1].value[1] * kVehicleModelScale;
        int wheelCount = 0;
        bool overflowLogged = false;
        for (size_t j = 0; j < model->m_Joints.size(); ++j)
        {
            const MS3DXJoint& joint = model->m_Joints[j];
            // A wheel joint needs "WHEEL_" in its name and a second position key, which
            // AssembleWheel reads. Wheels are numbered in joint order.
            if (joint.positionKeys.size() >= 2 && strstr(joint.name, "WHEEL_") != nullptr)
            {
                // Joints beyond the wheel limit are dropped. The warning prints once per model,
                // not once per extra joint.
                if (wheelCount < kMaxVehicleWheels)
                    AssembleWheel(joint, static_cast<int32_t>(j), type, common, wheelCount++, definition);
                else if (!overflowLogged)
                {
                    overflowLogged = true;
                    g_Console.Printf("WARNING! Vehicle definition %d '%s': model has more than %d wheel "
                                              "joints; the rest are ignored!",
                                              row, definition->VehicleName, kMaxVehicleWheels);
                }
            }
            // This runs for every joint, wheel or not. A later joint of the same kind overwrites
            // an earlier one, so the last turret, barrel or muzzle-flash joint wins.
            switch (JointKindOfName(joint.name))
            {
            case kJointKindTurret: definition->TurretJoint = static_cast<int32_t>(j); break;
            case kJointKindBarrel: definition->BarrelJoint = static_cast<int32_t>(j); break;
            case kJointKindMuzzleFlash: definition->MuzzleFlashJoint = static_cast<int32_t>(j); break;
            default: break;
            }
        }
        // The weapon counts only when all three joints were found. ReadVehicle resets each one to
        // -1 first.
        definition->HasWeapon = definition->TurretJoint >= 0 && definition->BarrelJoint >= 0 &&
                                definition->MuzzleFlashJoint >= 0;
    }

    void ApplyCommonWheelValues(const CommonWheelValues& common, VehicleDefinition* definition)
    {
        // ChassisNumWheels from the file, not the number of wheel joints found, decides how many
        // records get the shared values. Zero returns here, before the 1/count division below.
        if (definition->ChassisNumWheels <= 0)
            return;
        // The wheel mass is clamped once, so at most one warning prints per vehicle however many
        // wheels it has.
        const float wheelMass = static_cast<float>(ClampMass(common.mass, definition->VehicleName, "WheelMass"));
        for (int i = 0; i < definition->ChassisNumWheels; ++i)
        {
            VehicleWheel& wheel = definition->Wheels[i];
            wheel.AttachedToHandbrake = true;
            wheel.Radius = static_cast<float>(common.radius * kVehicleModelScale);
            wheel.Width = static_cast<float>(common.width * kVehicleModelScale);
            wheel.Mass = wheelMass;
            wheel.Friction = static_cast<float>(common.friction);
            wheel.SuspensionLength = static_cast<float>(common.suspensionLength * kVehicleModelScale);
            wheel.SpringStrength = static_cast<float>(common.springStrength);
            wheel.DampingCompression = static_cast<float>(common.dampingCompression);
            wheel.SlipAngle = static_cast<float>(common.slipAngle);
            wheel.ViscosityFriction = static_cast<float>(common.viscosityFriction);
            wheel.MaxContactBodyAcceleration = static_cast<float>(common.maxContactBodyAcceleration);
            // Torque is split evenly: four wheels get 0.25 each, summing to 1.
            wheel.TorqueRatio = 1.0f / static_cast<float>(definition->ChassisNumWheels);
        }
    }

    void ReadDrivetrain(const TiXmlElement* element, VehicleDefinition* definition)
    {
        // Each attribute name is paired with its destination so that every one goes through
        // ReadDouble's range check. Absent attributes keep what the row held.
        struct Field { const char* name; double* value; };
        const Field kFields[] = {
            { "SteeringMaxAngleDegrees", &definition->SteeringMaxAngleDegrees },
            { "SteeringMaxSpeedFullSteeringAngle", &definition->SteeringMaxSpeedFullSteeringAngle },
            { "BrakeTorque", &definition->BrakeTorque },
            { "EngineMaxTorque", &definition->EngineMaxTorque },
            { "EngineMaxRPM", &definition->EngineMaxRPM },
            { "EngineMinRPM", &definition->EngineMinRPM },
            { "EngineOptRPM", &definition->EngineOptRPM },
            { "EngineTorqueFactorAtMinRPM", &definition->EngineTorqueFactorAtMinRPM },
            { "EngineTorqueFactorAtMaxRPM", &definition->EngineTorqueFactorAtMaxRPM },
            { "EngineResistanceFactorAtMinRPM", &definition->EngineResistanceFactorAtMinRPM },
            { "EngineResistanceFactorAtOptRPM", &definition->EngineResistanceFactorAtOptRPM },
            { "EngineResistanceFactorAtMaxRPM", &definition->EngineResistanceFactorAtMaxRPM },
            { "EngineClutchSlipRPM", &definition->EngineClutchSlipRPM },
            { "TransmissionClutchDelayTime", &definition->TransmissionClutchDelayTime },
            { "TransmissionDownshiftRPM", &definition->TransmissionDownshiftRPM },
            { "TransmissionUpshiftRPM", &definition->TransmissionUpshiftRPM },
            { "TransmissionReverseGearRatio", &definition->TransmissionReverseGearRatio },
            { "TransmissionFirstGearRatio", &definition->TransmissionGearRatios[0] },
            { "TransmissionSecondGearRatio", &definition->TransmissionGearRatios[1] },
            { "TransmissionThirdGearRatio", &definition->TransmissionGearRatios[2] },
            { "TransmissionFourthGearRatio", &definition->TransmissionGearRatios[3] },
            { "TransmissionFifthGearRatio", &definition->TransmissionGearRatios[4] },
            { "TransmissionSixthGearRatio", &definition->TransmissionGearRatios[5] },
            { "TransmissionWheelRadiusScale", &definition->TransmissionWheelRadiusScale },
        };
        for (const Field& field : kFields)
            ReadDouble(element, field.name, field.value);
        // The gear count is read as an int with no check against the six ratio slots above.
        ReadInt(element, "TransmissionNumGears", &definition->TransmissionNumGears);
    }

    void ReadChassisDynamicsAndSeats(const TiXmlElement* element, VehicleDefinition* definition)
    {
        struct Field { const char* name; double* value; };
        // Eye and seat positions are stored as read, without the kVehicleModelScale conversion
        // applied to the centre of mass and hardpoints.
        const Field kFields[] = {
            { "TorqueRollFactor", &definition->TorqueRollFactor },
            { "TorquePitchFactor", &definition->TorquePitchFactor },
            { "TorqueYawFactor", &definition->TorqueYawFactor },
            { "InertiaTensorHalfExtentsX", &definition->InertiaTensorHalfExtents[0] },
            { "InertiaTensorHalfExtentsY", &definition->InertiaTensorHalfExtents[1] },
            { "InertiaTensorHalfExtentsZ", &definition->InertiaTensorHalfExtents[2] },
            { "InteriorEyeX", &definition->InteriorEye[0] },
            { "InteriorEyeY", &definition->InteriorEye[1] },
            { "InteriorEyeZ", &definition->InteriorEye[2] },
            { "DriverSeatX", &definition->DriverSeat[0] },
            { "DriverSeatY", &definition->DriverSeat[1] },
            { "DriverSeatZ", &definition->DriverSeat[2] },
            { "UnitInertiaRoll", &definition->UnitInertiaRoll },
            { "UnitInertiaPitch", &definition->UnitInertiaPitch },
            { "UnitInertiaYaw", &definition->UnitInertiaYaw },
            { "AirDensity", &definition->AirDensity },
            { "ExtraGravity", &definition->ExtraGravity },
            { "ExtraTurningTorqueFactor", &definition->ExtraTurningTorqueFactor },
            { "MaxVelocityForPositionalFriction", &definition->MaxVelocityForPositionalFriction },
            { "AudioRPMScale", &definition->AudioRPMScale },
            { "TurboBoostScale", &definition->TurboBoostScale },
            { "WheelSkidMarkOffset", &definition->WheelSkidMarkOffset },
        };
        for (const Field& field : kFields)
            ReadDouble(element, field.name, field.value);
        // ReadVehicle sets this index to -1 before calling, so it stays -1 when the attribute is
        // absent.
        ReadInt(element, "MuzzleFlashParticleIndex", &definition->MuzzleFlashParticleIndex);
    }

    void ReadColors(const TiXmlElement* element, VehicleDefinition* definition)
    {
        // The list is cleared first so a reload does not append to the old colours. Absent
        // VehicleColor attributes are skipped, so the list holds only the colours present, in
        // order.
        definition->Colors.clear();
        for (int k = 1; k <= kMaxVehicleColors; ++k)
        {
            char name[32];
            snprintf(name, sizeof(name), "VehicleColor%dRGB", k);
            const char* value = element->Attribute(name);
            if (value == nullptr)
                continue;
            int rgb[3] = { 0, 0, 0 };
            // A partial parse leaves the remaining components 0. Each component keeps only its low
            // 8 bits, so 300 becomes 44. For example, "255,128,0" gives (1, 0.502, 0, 1).
            sscanf(value, "%d,%d,%d", &rgb[0], &rgb[1], &rgb[2]);
            definition->Colors.push_back(D3DXCOLOR((rgb[0] & 0xFF) / 255.0f, (rgb[1] & 0xFF) / 255.0f,
                                                   (rgb[2] & 0xFF) / 255.0f, 1.0f));
        }
    }

    void ReadVehicle(const TiXmlElement* element, int row)
    {
        // The order matters. The name is read before the chassis because warnings use it, and
        // ChassisNumWheels must be known before ApplyCommonWheelValues. The joint indices are
        // reset before WalkModelJoints, and the particle index before ReadChassisDynamicsAndSeats.
        VehicleDefinition* definition = &g_VehicleDefinitions[row];
        // The spawn height is reset so that a model without a usable joint 0 gives 0 rather than
        // the row's earlier value.
        definition->ModelSpawnHeight = 0.0;
        definition->InUse = true;
        ReadText(element, "VehicleName", definition->VehicleName);
        ReadText(element, "VisualModelName", definition->VisualModelName);
        ReadText(element, "AudioFXTurboBoostName", definition->AudioFXTurboBoostName);
        ReadChassis(element, row, definition);
        const CommonWheelValues common = ReadCommonWheelValues(element);
        ReadDouble(element, "SpawnHeightOffset", &definition->SpawnHeightOffset);
        ReadDouble(element, "VehicleCost", &definition->VehicleCost);

        // The entity type is found by VehicleName. When none matches, no joints are walked, but
        // the common wheel values are still applied to the wheel records.
        const int type = FindEntityType(definition->VehicleName);
        if (type < 0)
            g_Console.Printf("Error! Unable to find matching entity model for vehicle description %d "
                                      "'%s' - Wheels cannot be assembled!",
                                      row, definition->VehicleName);
        definition->HasWeapon = false;
        definition->TurretJoint = -1;
        definition->BarrelJoint = -1;
        definition->MuzzleFlashJoint = -1;
        definition->MuzzleFlashParticleIndex = -1;
        // The model is walked only for a type index in range whose first model slot holds a model.
        if (type >= 0 && type < kMaxEntityModels && pEntityModels[type][0] != nullptr &&
            pEntityModels[type][0]->m_pModel != nullptr)
            WalkModelJoints(pEntityModels[type][0]->m_pModel, type, row, common, definition);

        ApplyCommonWheelValues(common, definition);
        ReadDrivetrain(element, definition);
        ReadChassisDynamicsAndSeats(element, definition);
        ReadColors(element, definition);
        g_Console.Printf("Added vehicle definition %d (%s) (%d wheels) (%0.2f mass) (%d render model) "
                                  "(weapon: %s) (%d colors)",
                                  row, definition->VehicleName, definition->ChassisNumWheels,
                                  definition->ChassisMass, type, definition->HasWeapon ? "YES" : "NO",
                                  static_cast<int>(definition->Colors.size()));
    }
}

bool LoadVehicleDefinitions(CGameEngine* /*engine*/)
{
    g_Console.Printf("Loading vehicle definitions from '%s'...", kVehicleFilePath);
    // InUse is cleared first, so rows from an earlier load that this file does not refill cannot
    // be found by FindVehicleDefinition.
    for (VehicleDefinition& definition : g_VehicleDefinitions)
        definition.InUse = false;

    TiXmlDocument document;
    if (LoadXmlDataFile(kVehicleFilePath, &document) != DATA_FILE_OK)
    {
        g_Console.Printf("ERROR! UNABLE TO LOAD VEHICLE DEFINITIONS - File not found or valid ( check "
                                  "syntax in external .XML editor )!");
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr)
    {
        g_Console.Printf("ERROR! UNABLE TO LOAD VEHICLE DEFINITIONS - No vaid root found!");
        return false;
    }
    // Two exact spellings of the root name are accepted. Any other root returns false without a
    // console line.
    if (strcmp(root->Value(), "VehicleSet") != 0 && strcmp(root->Value(), "vehicleset") != 0)
        return false;

    g_Console.Printf("Found vehicle definition set!");
    // Only the first row must be named Vehicle. NextSiblingElement is called with no name, so
    // every following sibling element is read as a row whatever its name.
    const TiXmlElement* element = root->FirstChildElement("Vehicle");
    if (element == nullptr)
    {
        g_Console.Printf("ERROR! NO vehicles found in this vehicle definition set!");
        return false;
    }
    // Rows fill from 0 in element order, and elements beyond kMaxVehicleDefinitions are ignored
    // without a line.
    for (int row = 0; element != nullptr && row < kMaxVehicleDefinitions; ++row)
    {
        ReadVehicle(element, row);
        element = element->NextSiblingElement();
    }
    return true;
}

// Exact, case-sensitive match on the name among in-use rows. With duplicate names the last row
// wins, and a null name or no match gives -1.
int FindVehicleDefinition(const char* name)
{
    int found = -1;
    if (name == nullptr)
        return found;
    for (int row = 0; row < kMaxVehicleDefinitions; ++row)
        if (g_VehicleDefinitions[row].InUse && strcmp(g_VehicleDefinitions[row].VehicleName, name) == 0)
            found = row;
    return found;
}

namespace
{
    void DumpWheel(FILE* file, int index, const VehicleWheel& wheel)
    {
        // One wheel per block, with labels indented under a "Wheel n" heading and written in a
        // fixed order.
        fprintf(file, " Wheel %d\n", index);
        fprintf(file, "  Wheel Attached To Handbrake: %d\n", wheel.AttachedToHandbrake ? 1 : 0);
        fprintf(file, "  Wheel Axle: %d\n", wheel.Axle);
        fprintf(file, "  Wheel Damping Compression: %f\n", wheel.DampingCompression);
        fprintf(file, "  Wheel Steer: %d\n", wheel.Steer ? 1 : 0);
        fprintf(file, "  Wheel Friction: %f\n", wheel.Friction);
        fprintf(file, "  Wheel Hardpoint: %f, %f, %f\n", wheel.Hardpoint[0], wheel.Hardpoint[1], wheel.Hardpoint[2]);
        fprintf(file, "  Wheel Length: %f\n", wheel.SuspensionLength);
        fprintf(file, "  Wheel Mass: %f\n", wheel.Mass);
        fprintf(file, "  Wheel Max Contact Body Acceleration: %f\n", wheel.MaxContactBodyAcceleration);
        fprintf(file, "  Wheel Radius: %f\n", wheel.Radius);
        fprintf(file, "  Wheel Slip Angle: %f\n", wheel.SlipAngle);
        fprintf(file, "  Wheel Spring Strength: %f\n", wheel.SpringStrength);
        fprintf(file, "  Wheel Torque Ratio: %f\n", wheel.TorqueRatio);
        fprintf(file, "  Wheel Viscosity Friction: %f\n", wheel.ViscosityFriction);
        fprintf(file, "  Wheel Width: %f\n", wheel.Width);
    }

    // Labels are written one per line as "label: value", in a fixed order.
    void DumpNumbers(FILE* file, const VehicleDefinition& d)
    {
        struct Line { const char* label; double value; };
        const Line kHead[] = {
            { "Air Density", d.AirDensity }, { "Brake Torque", d.BrakeTorque },
        };
        for (const Line& line : kHead)
            fprintf(file, "%s: %f\n", line.label, line.value);
        fprintf(file, "Center Of Mass: %f, %f, %f\n", d.ChassisCenterOfMass[0], d.ChassisCenterOfMass[1],
                d.ChassisCenterOfMass[2]);
        const Line kMiddle[] = {
            { "Clutch Delay Time", d.TransmissionClutchDelayTime },
            { "Collision Spin Damping", d.ChassisCollisionSpinDamping },
            { "Collision Threashold", d.ChassisCollisionThreshold },
            { "Downshift RPM", d.TransmissionDownshiftRPM },
            { "Drag Coefficient", d.ChassisDragCoefficient },
            { "Engine Clutch Slip RPM", d.EngineClutchSlipRPM },
            { "Engine Resistance Factor At Max RPM", d.EngineResistanceFactorAtMaxRPM },
            { "Engine Resistance Factor At Min RPM", d.EngineResistanceFactorAtMinRPM },
            { "Engine Resistance Factor At Opt RPM", d.EngineResistanceFactorAtOptRPM },
            { "Extra Gravity", d.ExtraGravity },
            { "Extra Turning Torque Factor", d.ExtraTurningTorqueFactor },
            { "Friction", d.ChassisFriction },
            { "Friction Equalizer", d.ChassisFrictionEqualizer },
            { "Frontal Area", d.ChassisFrontalArea },
        };
        for (const Line& line : kMiddle)
            fprintf(file, "%s: %f\n", line.label, line.value);
        // All six ratio slots are printed, whatever TransmissionNumGears says.
        for (int gear = 0; gear < 6; ++gear)
            fprintf(file, "Gear Ratio %d: %f\n", gear + 1, d.TransmissionGearRatios[gear]);
        const Line kTail[] = {
            { "Inertia Tensor Half Extents X", d.InertiaTensorHalfExtents[0] },
            { "Inertia Tensor Half Extents Y", d.InertiaTensorHalfExtents[1] },
            { "Inertia Tensor Half Extents Z", d.InertiaTensorHalfExtents[2] },
            { "Lift Coefficient", d.ChassisLiftCoefficient },
            { "Mass", d.ChassisMass },
            { "Max RPM", d.EngineMaxRPM },
            { "Max Torque", d.EngineMaxTorque },
            { "Max Velocity For Positional Friction", d.MaxVelocityForPositionalFriction },
            { "Min RPM", d.EngineMinRPM },
            { "Normal Clipping Angle", d.ChassisNormalClippingAngle },
            { "Normal Spin Damping", d.ChassisNormalSpinDamping },
        };
        for (const Line& line : kTail)
            fprintf(file, "%s: %f\n", line.label, line.value);
        fprintf(file, "Num Axles: %d\n", d.ChassisNumAxles);
        fprintf(file, "Num Gears: %d\n", d.TransmissionNumGears);
        fprintf(file, "Num Wheels: %d\n", d.ChassisNumWheels);
        const Line kLast[] = {
            { "Opt RPM", d.EngineOptRPM },
            { "Reverse Gear Ratio", d.TransmissionReverseGearRatio },
            { "Steering Max Degrees", d.SteeringMaxAngleDegrees },
            { "Steering Max Speed Full Steer Angle", d.SteeringMaxSpeedFullSteeringAngle },
            { "Top Speed", d.ChassisTopSpeed },
            { "Torque Factor At Max RPM", d.EngineTorqueFactorAtMaxRPM },
            { "Torque Factor At Min RPM", d.EngineTorqueFactorAtMinRPM },
            { "Torque Pitch Factor", d.TorquePitchFactor },
            { "Torque Roll Factor", d.TorqueRollFactor },
            { "Torque Yaw Factor", d.TorqueYawFactor },
            { "Transmission Wheel Radius", d.TransmissionWheelRadiusScale },
            { "Unit Intertia Pitch", d.UnitInertiaPitch },
            { "Unit Intertia Roll", d.UnitInertiaRoll },
            { "Unit Intertia Yaw", d.UnitInertiaYaw },
            { "Upshift RPM", d.TransmissionUpshiftRPM },
        };
        for (const Line& line : kLast)
            fprintf(file, "%s: %f\n", line.label, line.value);
        // Only the first entry is printed. ReadChassis writes the same count into every entry.
        fprintf(file, "Wheels Per Axel: %d\n", d.WheelsPerAxle[0]);
    }
}

void DumpVehicleDefinition(const char* path, const VehicleDefinition* definition)
{
    if (path == nullptr || definition == nullptr)
        return;
    // "a+" appends, so repeated dumps of one or more vehicles build up in the same file.
    FILE* file = sys::OpenFile(path, "a+");
    if (file == nullptr)
    {
        g_Console.Printf("ERROR! Unable to open debug output definition file %s!", path);
        return;
    }
    fprintf(file, "Vehicle Name: %s\n", definition->VehicleName);
    fprintf(file, "Vehicle Visual Model Name: %s\n", definition->VisualModelName);
    fprintf(file, "Vehicle Visual Model Index: %d\n", definition->VisualModelIndex);
    DumpNumbers(file, *definition);
    // The wheel count is clamped again here so that a count outside 0..kMaxVehicleWheels cannot
    // index past the Wheels records.
    const int wheels = std::clamp(definition->ChassisNumWheels, 0, kMaxVehicleWheels);
    for (int i = 0; i < wheels; ++i)
        DumpWheel(file, i, definition->Wheels[i]);
    fclose(file);
}
