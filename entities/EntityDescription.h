// entities/EntityDescription.h
//
// An entity type. Every kind of object that can exist in the world (a soldier
// type, a car, a building, a prop, a monster) is one EntityDescription, read
// at start-up from "data\EntityDescriptions.xml" and then
// "data\ModEntityDescriptions.xml" into one list, the entity description
// list. Afterwards a type is known everywhere by its place in that list (its
// entity type number): entities store it as their 16-bit type, the model
// table is indexed by it, the network carries it and saved worlds name it by
// its identifier. The identifier also ties a type to its VehicleDefinition.
//
// The list grows as the files are read and has no limit of its own; the
// users of type numbers accept only types below kMaxEntityTypes.
//
// Threads: main thread only. Lifetime: the list is emptied and refilled when
// the entity models are loaded, and lives until the end of the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Type numbers that the model table, the server model data and the
// physics-type lookup accept.
const int kMaxEntityTypes = 266;

struct EntityDescription
{
    EntityDescription();   // every field at its default below

    std::string Identifier;        // the name of the type's XML element
    std::string Category;          // free word; the model loader chooses texture detail by it
    std::string Description;       // human-readable name
    std::string ModelPath;         // model file stem; the loader appends "_LOD%d.ms3d"
    std::string Physics;           // the physics type name as written in the file
    bool        MeshMender;
    bool        SmoothNormals;
    int32_t     TextureLODBias;
    bool        CanBePortal;
    bool        CanBeInstanced;
    bool        RenderReflection;
    bool        RenderRefraction;
    bool        FloatsInWater;
    bool        IsUsable;
    bool        SelectableInEditor;
    int32_t     ImpactSoundType;
    float       AmbientScaleValue;
    float       SpecularScaleValue;
    int32_t     Index;             // the record's place in the list
    int32_t     PhysicsType;       // 0 building ... 9 zeppelin; selects the entity class
};

// The entity description list, in load order.
extern std::vector<EntityDescription> g_EntityDescriptions;
