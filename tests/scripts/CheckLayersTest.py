#!/usr/bin/env python3
"""scripts/check-layers on small trees of its own: an allowed include passes,
an upward include is reported with its file and line, a data header listed
file by file passes while its neighbour does not, and a bad table is refused."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-layers')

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


def main():
    failures = 0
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
