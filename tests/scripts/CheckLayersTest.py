#!/usr/bin/env python3
"""scripts/check-layers on small trees of its own: an allowed include passes,
an upward include is reported with its file and line, a data header listed
file by file passes while its neighbour does not, and a bad table is refused;
then the project's own table on small trees: physics and models reach no game
folder, nor do their tests (nor the game's test harness), the city reaches
neither world nor entities."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-layers')
PROJECT_TABLE = os.path.join(os.path.dirname(CHECK), 'layers.table')

TABLE = """
unit platform platform/
unit engine   engine/
unit program  program/Main.cpp
unit physics  physics/
unit entities entities/
allow engine   -> platform
allow physics  -> platform engine
allow physics  -> entities/Record.h
allow entities -> platform engine physics
allow program  -> platform engine physics entities
"""


def make_tree(root, files):
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), 'w') as out:
            out.write(text)


def run(files, table=TABLE):
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, dict(files, **{'layers.table': table}))
        result = subprocess.run([sys.executable, CHECK, '--root', root, '--table', os.path.join(root, 'layers.table')],
                                capture_output=True, text=True)
        return result.returncode, result.stdout


BASE = {
    'platform/Window.h': '#pragma once\n',
    'engine/Console.h': '#pragma once\n#include "platform/Window.h"\n',
    'physics/World.cpp': '#include "engine/Console.h"\n#include "entities/Record.h"\n',
    'entities/Record.h': '#pragma once\n',
    'entities/Entity.h': '#pragma once\n#include "physics/World.h"\n',
    'physics/World.h': '#pragma once\n',
    'program/Main.cpp': '#include "entities/Entity.h"\n#include <vector>\n',
}

CASES = [
    ('allowed tree passes', {}, 0, []),
    ('upward include is reported', {'engine/Timer.cpp': '// a comment\n#include "entities/Entity.h"\n'}, 1,
     ['engine/Timer.cpp:2: engine -> entities (entities/Entity.h)']),
    ('only the listed data header', {'physics/Ray.cpp': '#include "entities/Entity.h"\n'}, 1,
     ['physics/Ray.cpp:1: physics -> entities (entities/Entity.h)']),
    ('services never reach the program', {'engine/Log.cpp': '#include "program/Main.cpp"\n'}, 1,
     ['engine/Log.cpp:1: engine -> program (program/Main.cpp)']),
    ('platform includes nothing above', {'platform/Paths.cpp': '#include "engine/Console.h"\n'}, 1,
     ['platform/Paths.cpp:1: platform -> engine (engine/Console.h)']),
]


# Cases on the project's own table: each tree holds one include, and the
# headers it names exist.
GAME_HEADERS = {'entities/BaseEntity.h': '#pragma once\n', 'world/GameRules.h': '#pragma once\n',
                'terrain/GPUFoliage.h': '#pragma once\n', 'render/Camera.h': '#pragma once\n',
                'city/CityLots.h': '#pragma once\n', 'engine/Console.h': '#pragma once\n',
                'models/MS3DModel.h': '#pragma once\n', 'physics/Havok.h': '#pragma once\n',
                'tests/support/WorldHarness.h': '#pragma once\n',
                'tests/support/PhysicsTestWorld.h': '#pragma once\n'}
PROJECT_CASES = [
    ('physics reaches no entity', {'physics/Bodies.cpp': '#include "entities/BaseEntity.h"\n'}, 1,
     ['physics/Bodies.cpp:1: physics -> entities (entities/BaseEntity.h)']),
    ('physics reaches no terrain table', {'physics/Nav.cpp': '#include "terrain/GPUFoliage.h"\n'}, 1,
     ['physics/Nav.cpp:1: physics -> terrain (terrain/GPUFoliage.h)']),
    ('models reach no render code', {'models/Pass.cpp': '#include "render/Camera.h"\n'}, 1,
     ['models/Pass.cpp:1: models -> render (render/Camera.h)']),
    ('models sit below physics', {'models/Mesh.cpp': '#include "physics/Havok.h"\n'}, 1,
     ['models/Mesh.cpp:1: models -> physics (physics/Havok.h)']),
    ('the city reaches no world', {'city/Traffic.cpp': '#include "world/GameRules.h"\n'}, 1,
     ['city/Traffic.cpp:1: city -> world (world/GameRules.h)']),
    ('the city reaches no entity', {'city/Lots.cpp': '#include "entities/BaseEntity.h"\n'}, 1,
     ['city/Lots.cpp:1: city -> entities (entities/BaseEntity.h)']),
    ('physics over models and services passes',
     {'physics/Bodies.cpp': '#include "models/MS3DModel.h"\n#include "engine/Console.h"\n'}, 0, []),
    ('the world over the city passes', {'world/Start.cpp': '#include "city/CityLots.h"\n'}, 0, []),
    ('a physics test reaches no entity', {'tests/physics/HavokTest.cpp': '#include "entities/BaseEntity.h"\n'}, 1,
     ['tests/physics/HavokTest.cpp:1: lowtests -> entities (entities/BaseEntity.h)']),
    ('a models test takes no game harness', {'tests/models/MeshTest.cpp': '#include "tests/support/WorldHarness.h"\n'},
     1, ['tests/models/MeshTest.cpp:1: lowtests -> tests (tests/support/WorldHarness.h)']),
    ('a physics test over its own test world passes',
     {'tests/physics/HavokTest.cpp': '#include "tests/support/PhysicsTestWorld.h"\n#include "physics/Havok.h"\n'},
     0, []),
]


def run_project_table(files):
    with open(PROJECT_TABLE) as table:
        return run(dict(GAME_HEADERS, **files), table.read())


def main():
    failures = 0
    for name, extra, code, lines in PROJECT_CASES:
        got_code, out = run_project_table(extra)
        if got_code != code or any(line not in out for line in lines):
            print(f"FAIL {name}: exit {got_code}, output:\n{out}")
            failures += 1
    ordered = TABLE.replace("allow physics  -> entities/Record.h\n", "") + "order platform engine physics entities program\n"
    code, _ = run(BASE, ordered + "allow physics -> entities\n")
    if code != 2:
        print(f"FAIL an edge up the order without a reason is refused: exit {code}")
        failures += 1
    code, _ = run(BASE, ordered + "allow physics -> entities   # contacts reach the entity\n")
    if code != 0:
        print(f"FAIL an edge up the order with its reason is accepted: exit {code}")
        failures += 1
    for name, extra, code, lines in CASES:
        got_code, out = run(dict(BASE, **extra))
        if got_code != code or any(line not in out for line in lines):
            print(f"FAIL {name}: exit {got_code}, output:\n{out}")
            failures += 1
    code, _ = run(BASE, TABLE + "\nallow nowhere -> engine\n")
    if code != 2:
        print(f"FAIL a table naming an unknown unit is refused: exit {code}")
        failures += 1
    print("check-layers: %d case(s) failed" % failures if failures else "check-layers: all cases pass")
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
