// The demo's road vehicles as the game builds them: the shipped rows of
// "data\VehicleDescriptions.xml" on the wheel joints of their models, the
// model's first group as the chassis. The handbrake at speed stops each on
// all its wheels, every wheel sliding and so marking the road. A centre of
// mass set high over a short wheelbase lets the locked wheels, which grip up
// to twice their friction as they slide, tip the vehicle onto its nose with
// the rear wheels in the air.
#include "entities/VehicleDefinition.h"

#include "engine/GameEngine.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "physics/Havok.h"
#include "physics/VehicleInstance.h"
#include "tests/entities/VehicleTablesScope.h"
#include "tests/support/PhysicsTestWorld.h"
#include "tests/support/ShippedFiles.h"
#include "tests/support/TempRoot.h"
#include "tools/fixtures/VehicleModels.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
    const double kStep = 1.0 / 60.0;
    const int kType = 3;   // the entity type the vehicle under test is given

    struct ShippedVehicle
    {
        const char*                   name;   // the row's VehicleName and the entity type's identifier
        std::function<MS3DFileData()> model;
    };

    const ShippedVehicle kVehicles[] = {
        { "Car", vehicles::MakeCar },
        { "PoliceCar", vehicles::MakePoliceCar },
        { "Taxi", vehicles::MakeTaxi },
        { "Hatchback", vehicles::MakeHatchback },
        { "SportsCar", vehicles::MakeSportsCar },
        { "GetawayVan", [] { return vehicles::MakeVan(false); } },
        { "PoliceVan", [] { return vehicles::MakeVan(true); } },
        { "Pickup", vehicles::MakePickup },
        { "Hummer", vehicles::MakeHummer },
        { "DuneBuggy", vehicles::MakeDuneBuggy },
        { "Truck", vehicles::MakeTruck },
    };

    class ShippedVehiclesTest : public PhysicsWorldTest
    {
    protected:
        void SetUp() override
        {
            PhysicsWorldTest::SetUp();
            m_Root.WriteFile("data/VehicleDescriptions.xml", ShippedFile("data/VehicleDescriptions.xml"));
        }

        void TearDown() override
        {
            if (m_pVehicle)
                CHavok::RemoveVehicle(m_pVehicle);
            PhysicsWorldTest::TearDown();
        }

        // The row of the vehicle as the game loads it, its model's wheel
        // joints read; null when the row is missing or has no wheels.
        const VehicleDefinition* Load(const ShippedVehicle& vehicle, const MS3DFileData& model)
        {
            std::vector<uint8_t> bytes;
            CMS3DWriter::WriteMemory(model, &bytes);
            if (!m_Model.LoadMemory(bytes.data(), bytes.size(), vehicle.name))
                return nullptr;
            m_Tables.InstallModel(&m_Model);
            g_EntityDescriptions.clear();
            for (int i = 0; i <= kType; ++i)
            {
                EntityDescription description;
                description.Identifier = i == kType ? vehicle.name : "Other" + std::to_string(i);
                description.Index = i;
                g_EntityDescriptions.push_back(description);
            }
            LoadVehicleDefinitions(&g_Engine);
            const int row = FindVehicleDefinition(vehicle.name);
            if (row < 0 || g_VehicleDefinitions[row].ChassisNumWheels < 1)
                return nullptr;
            return &g_VehicleDefinitions[row];
        }

        // The chassis: the hull of the model's first group, in world units.
        static btConvexShape* Chassis(const MS3DFileData& model)
        {
            btConvexHullShape* hull = new btConvexHullShape();
            for (uint16_t triangle : model.groups.at(0).triangleIndices)
                for (uint16_t corner : model.triangles.at(triangle).vertexIndices)
                {
                    const float* p = model.vertices.at(corner).position;
                    hull->addPoint(btVector3(p[0], p[1], p[2]) * static_cast<float>(kVehicleModelScale));
                }
            return hull;
        }

        template <typename Condition>
        int Drive(float accelerator, bool handbrake, int maxSteps, Condition done)
        {
            for (int i = 0; i < maxSteps; ++i)
            {
                CHavok::SetVehicleDriverInput(m_pVehicle, 0.0f, accelerator, handbrake);
                CHavok::StepBy(kStep);
                if (done())
                    return i + 1;
            }
            return -1;
        }

        TempRoot            m_Root;
        CMS3DXModel         m_Model;
        CVehicleTablesScope m_Tables{ kType };
        CVehicleInstance*   m_pVehicle = nullptr;
    };
}

TEST_F(ShippedVehiclesTest, TheHandbrakeAtSpeedStopsEachOnAllItsWheels)
{
    for (const ShippedVehicle& vehicle : kVehicles)
    {
        SCOPED_TRACE(vehicle.name);
        const MS3DFileData model = vehicle.model();
        const VehicleDefinition* definition = Load(vehicle, model);
        ASSERT_NE(definition, nullptr);
        if (m_pVehicle)
            CHavok::RemoveVehicle(m_pVehicle);
        // The chassis origin is where the wheels reach with their springs out.
        m_pVehicle = CHavok::BuildVehicleOnChassis(*definition, Chassis(model), kType, -1, 0.0f,
                                                   CHavok::kGroundHeight + 2.0f, 0.0f);
        ASSERT_NE(m_pVehicle, nullptr);
        Drive(0.0f, false, 90, [] { return false; });
        Drive(1.0f, false, 10 * 60, [&] { return m_pVehicle->GetSpeedMph() > 50.0f; });
        ASSERT_GT(m_pVehicle->GetSpeedMph(), 40.0f);
        const int wheels = m_pVehicle->GetNumWheels();
        std::vector<bool> lifted(wheels, false);
        std::vector<float> skid(wheels, 0.0f);
        const int steps = Drive(0.0f, true, 8 * 60, [&] {
            for (int i = 0; i < wheels; ++i)
            {
                lifted[i] = lifted[i] || !m_pVehicle->m_Wheels[i].m_InContact;
                skid[i] = std::max(skid[i], m_pVehicle->m_Wheels[i].m_SkidEnergyDensity);
            }
            return std::fabs(m_pVehicle->GetForwardSpeed()) < 0.5f;
        });
        EXPECT_GT(steps, 0) << "did not stop";
        for (int i = 0; i < wheels; ++i)
        {
            EXPECT_FALSE(lifted[i]) << "wheel " << i << " left the ground";
            EXPECT_GT(skid[i], kWheelSkidEnergy) << "wheel " << i;
        }
    }
}
