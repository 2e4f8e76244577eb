#!/usr/bin/env python3
"""scripts/check-direct-opens on small trees of its own: each way of opening
a file for reading outside the checked reader is listed with its file and
line, while opening for writing, the checked reader's own calls, comments and
the allowed files pass."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-direct-opens')

# (file, line, listed)
CASES = [
    ('engine/A.cpp', 'FILE* f = sys::OpenFile(path, "rb");', True),
    ('city/B.cpp', 'FILE* f = fopen(name.c_str(), "r");', True),
    ('ui/C.cpp', 'FILE* f = sys::OpenFile(path, mode);', True),          # a mode it cannot see
    ('models/D.cpp', 'int d = open(p, O_RDONLY | O_CLOEXEC);', True),
    ('world/E.cpp', 'std::ifstream in(path);', True),
    ('engine/F.cpp', 'ilLoadImage(source.c_str());', True),
    ('net/G.cpp', 'TiXmlDocument document; document.LoadFile(path);', True),
    ('platform/audio/H.cpp', 'FILE* f = sys::OpenFile(path, "r+b");', True),
    ('engine/I.cpp', 'FILE* f = sys::OpenFile(path, "wb");', False),
    ('engine/J.cpp', 'FILE* f = fopen(target.c_str(), "a");', False),
    ('city/K.cpp', 'FILE* f = OpenDataFile(path, kMaxDataFileBytes);', False),
    ('models/L.cpp', 'sys::ReadRegularFile(path, kMax, &bytes);', False),
    ('world/M.cpp', '// FILE* f = sys::OpenFile(path, "rb");', False),
    ('platform/system/SharedLibrary.cpp', 'return dlopen(path.c_str(), RTLD_NOW);', False),
    ('engine/ProcessMemory.cpp', 'int d = open("/proc/self/statm", O_RDONLY);', False),
    ('tools/N.cpp', 'FILE* f = fopen(path, "rb");', False),                # not the game's sources
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        for path, line, _ in CASES:
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as out:
                out.write('// a file\n' + line + '\n')
        result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        listed = result.stdout.splitlines()
        for path, line, expected in CASES:
            shown = f"{path}:2: {line}" in listed
            if shown != expected:
                print(f"FAIL: {path}: {line!r} {'not ' if expected else ''}listed")
                failures += 1
        if result.returncode != 1:
            print(f"FAIL: exit code {result.returncode} with direct opens present")
            failures += 1
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, 'engine'))
        with open(os.path.join(root, 'engine', 'Clean.cpp'), 'w') as out:
            out.write('FILE* f = OpenDataFile(path, 10);\n')
        result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        if result.returncode != 0 or result.stdout:
            print(f"FAIL: a clean tree gave {result.returncode}: {result.stdout!r}")
            failures += 1
    print("check-direct-opens:", "ok" if failures == 0 else f"{failures} failure(s)")
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
