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
// The digests of the two files, logged as they are read, are what a client
// and a server compare to show they run on the same data.
//
// A description file is XML with a root of any name holding
//   <Header ModelDirectory="models\"/>       the folder of every model stem
//   <Entities>
//     <Soldier Description="..." Category="character" ModelFilePrefix="soldier"
//              Physics="human" IsUsable="yes" .../>
//     ...                                    one element per type; its name
//   </Entities>                              is the type's identifier
// Every attribute is optional and a missing or unparsable one keeps the
// record's default. Booleans accept a value that begins with "true", "yes"
// or "1" (true) or "false", "no" or "0" (false), in any case. The types of
// the second file are numbered on after those of the first.
//
// Loading is all or nothing per file: a file that cannot be read, has no
// root, or would carry the list past what a 16-bit type can number adds no
// type and logs why. The type elements are walked from the first child of
// "Entities", skipping comments between them; when that first child is not
// an element (a comment or text written before the first type), the file is
// taken to have no "Entities" and adds no type.
//
// The list grows as the files are read; type numbers from kMaxEntityTypes
// on are loaded but not accepted by the model table and the lookups that use
// them, and a file that crosses that line says so.
//
// Threads: main thread only. Lifetime: the list is emptied and refilled when
// the entity models are loaded, and lives until the end of the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CGameEngine;

// Type numbers that the model table, the server model data and the
// physics-type lookup accept.
const int kMaxEntityTypes = 266;

// The most types the list can number: entities keep their type in 16 bits.
const int kMaxEntityDescriptions = 32768;

// A physics type name is lower-cased and compared over at most this many
// characters; a longer name matches none.
const int kPhysicsTypeNameLength = 127;

extern const char* const kEntityDescriptionsPath;      // "data\EntityDescriptions.xml"
extern const char* const kModEntityDescriptionsPath;   // "data\ModEntityDescriptions.xml"

struct EntityDescription
{
    EntityDescription();   // every field at its default below

    std::string Identifier;        // the name of the type's XML element ("_INVALID_")
    std::string Category;          // free word; the model loader chooses texture detail by it ("_INVALID_")
    std::string Description;       // human-readable name ("_INVALID_")
    std::string ModelPath;         // model directory + file prefix; the loader appends "_LOD%d.ms3d" ("_INVALID_")
    std::string Physics;           // the physics type name as written in the file ("_INVALID_")
    bool        MeshMender;        // model loading option (true)
    bool        SmoothNormals;     // model loading option (true)
    int32_t     TextureLODBias;    // texture detail offset for the model loader (1)
    bool        CanBePortal;       // entities of this type are visibility portals (false)
    bool        CanBeInstanced;    // model loading option (false)
    bool        RenderReflection;  // (false)
    bool        RenderRefraction;  // (false)
    bool        FloatsInWater;     // (true)
    bool        IsUsable;          // (false)
    bool        SelectableInEditor;// (true)
    int32_t     ImpactSoundType;   // (0)
    float       AmbientScaleValue; // ambient light factor of the entity shader (0.55)
    float       SpecularScaleValue;// specular factor of the entity shader (31.0)
    int32_t     Index;             // the record's place in the list (-1 until listed)
    int32_t     PhysicsType;       // 0 building ... 9 zeppelin, from Physics; selects the entity class (0)
};

// The entity description list, in load order.
extern std::vector<EntityDescription> g_EntityDescriptions;

// Reads one description file and appends its types to the list. Every
// failure is logged; a file that fails adds nothing.
void LoadEntityDescriptions(CGameEngine* engine, const char* path);

// The physics type of a name as a description file writes it ("building" 0,
// "prop" 1, "human" 2, "vehicle" 3, "helicopter" 5, "watercraft" 7, "monster"
// 8, in any case); any other name is logged and gives 0.
int32_t ConvertStringToEntityPhysicsType(const char* name);

// The number of the first type whose identifier is exactly the text, or -1,
// logged.
int32_t FindEntityDescriptionIndex(const char* identifier);

// Appends a copy of the record as it is; false, logged, when the list is full.
bool AddEntityDescription(const EntityDescription& description);
