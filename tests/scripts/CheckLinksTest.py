#!/usr/bin/env python3
"""scripts/check-links on small build folders of its own, with objects laid
out as CMake lays them out: the terrain may use the program's global objects
and the service tables its hooks fill, but neither the engine object (its
global, its methods) nor any other symbol of the program; physics takes
nothing from the program at all; the city takes nothing from a game folder
above it."""
import os
import shutil
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-links')
COMPILER = shutil.which('clang++') or shutil.which('c++')

TABLE = "order platform Common,engine models physics terrain city render entities world program\n"

# What the program defines, one object per file as CMake builds it.
PROGRAM = {
    'skarnhold_program/program/Globals.cpp':
        'struct CGameEngine { int m_Paused; void SetWeatherCondition(); };\n'
        'CGameEngine g_Engine;\nint g_Terrain[4];\n',
    'skarnhold_program/program/GameHooksWater.cpp': 'struct WaterServices { void (*m_pfnDraw)(); };\n'
                                                    'WaterServices g_WaterServices;\n',
    'skarnhold_program/program/GameEngineSky.cpp':
        'struct CGameEngine { void SetWeatherCondition(); };\nvoid CGameEngine::SetWeatherCondition() {}\n',
    'skarnhold_program/program/GameEngineFrame.cpp': 'int g_matProjection[16];\n',
    'skarnhold_game/entities/Entity.cpp': 'int g_EntityCount;\n',
}

USES = {
    'global object': 'extern int g_Terrain[4];\nint Read() { return g_Terrain[0]; }\n',
    'service table': 'struct WaterServices { void (*m_pfnDraw)(); };\nextern WaterServices g_WaterServices;\n'
                     'void Draw() { g_WaterServices.m_pfnDraw(); }\n',
    'engine object': 'struct CGameEngine { int m_Paused; };\nextern CGameEngine g_Engine;\n'
                     'int Paused() { return g_Engine.m_Paused; }\n',
    'engine method': 'struct CGameEngine { void SetWeatherCondition(); };\n'
                     'void Weather(CGameEngine& e) { e.SetWeatherCondition(); }\n',
    'frame figure': 'extern int g_matProjection[16];\nint Read() { return g_matProjection[0]; }\n',
    'entity count': 'extern int g_EntityCount;\nint Read() { return g_EntityCount; }\n',
}

CASES = [
    ('terrain reads a global object', 'skarnhold_terrain/terrain/Sky.cpp', 'global object', []),
    ('terrain calls a service table', 'skarnhold_terrain/terrain/Water.cpp', 'service table', []),
    ('terrain reads the engine object', 'skarnhold_terrain/terrain/Clouds.cpp', 'engine object',
     ['CMakeFiles/skarnhold_terrain.dir/terrain/Clouds.cpp.o: terrain -> program (g_Engine)']),
    ('terrain calls the engine object', 'skarnhold_terrain/terrain/Terrain.cpp', 'engine method',
     ['CMakeFiles/skarnhold_terrain.dir/terrain/Terrain.cpp.o: terrain -> program '
      '(CGameEngine::SetWeatherCondition())']),
    ('city reads a figure of the frame', 'skarnhold_city/city/Roads.cpp', 'frame figure',
     ['CMakeFiles/skarnhold_city.dir/city/Roads.cpp.o: city -> program (g_matProjection)']),
    ('physics reads a global object', 'skarnhold_physics/physics/Height.cpp', 'global object',
     ['CMakeFiles/skarnhold_physics.dir/physics/Height.cpp.o: physics -> program (g_Terrain)']),
    ('city reads the entities', 'skarnhold_city/city/Traffic.cpp', 'entity count',
     ['CMakeFiles/skarnhold_city.dir/city/Traffic.cpp.o: city -> entities (g_EntityCount)']),
]


def compile_object(build, place, source):
    library, rest = place.split('/', 1)
    target = os.path.join(build, 'CMakeFiles', library + '.dir', rest + '.o')
    os.makedirs(os.path.dirname(target), exist_ok=True)
    text = os.path.join(build, 'source.cpp')
    with open(text, 'w') as out:
        out.write(source)
    subprocess.run([COMPILER, '-c', '-o', target, text], check=True)


def run(place, use):
    with tempfile.TemporaryDirectory() as build:
        for where, source in PROGRAM.items():
            compile_object(build, where, source)
        compile_object(build, place, USES[use])
        table = os.path.join(build, 'layers.table')
        with open(table, 'w') as out:
            out.write(TABLE)
        result = subprocess.run([sys.executable, CHECK, build, '--table', table], capture_output=True, text=True)
        return result.returncode, result.stdout.splitlines()


def main():
    failures = 0
    for name, place, use, expected in CASES:
        code, lines = run(place, use)
        if lines != expected or code != (1 if expected else 0):
            print(f"FAIL {name}: exit {code}, reported {lines}, expected {expected}")
            failures += 1
    print(f"{len(CASES) - failures} of {len(CASES)} cases pass")
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
