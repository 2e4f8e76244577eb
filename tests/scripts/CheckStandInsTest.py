#!/usr/bin/env python3
"""scripts/check-stand-ins on small trees of its own: a service entry or body
that records a name defined elsewhere is reported with its file and line;
a stub that is its owner's own body, a name only declared, called or
mentioned, and a same-named helper local to another file are not."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-stand-ins')

SEATS = 'int32_t FindSeatByVehicle(int32_t vehicle)\n{\n    return vehicle;\n}\n'
SERVICE = ('namespace\n{\n    int32_t SeatWaitingForWorld(int32_t)\n    {\n'
           '        RecordCall("FindSeatByVehicle");\n        return -1;\n    }\n}\n')

CASES = [
    ('a service entry whose owner is built', {'entities/Services.cpp': SERVICE, 'world/Seats.cpp': SEATS}, 1,
     ["entities/Services.cpp:5: records 'FindSeatByVehicle', defined at world/Seats.cpp:1"]),
    ('a member owner, one of two recorded names',
     {'program/Hooks.cpp': 'void Count(bool won)\n{\n    RecordCall(won ? "CSteam::Won" : "CSteam::Lost");\n}\n',
      'net/Steam.cpp': 'void CSteam::Lost() const\n{\n}\n'}, 1,
     ["program/Hooks.cpp:3: records 'CSteam::Lost', defined at net/Steam.cpp:1"]),
    ('a stub that is its owner\'s own body',
     {'net/Server.cpp': 'void CServer::KickPlayer(int)\n{\n    RecordCall("CServer::KickPlayer");\n}\n'}, 0, []),
    ('the owner is itself still a stub',
     {'entities/Services.cpp': SERVICE,
      'world/Seats.cpp': 'int32_t FindSeatByVehicle(int32_t)\n{\n    RecordCall("FindSeatByVehicle");\n'
                         '    return -1;\n}\n'}, 0, []),
    ('a name only declared, called or mentioned',
     {'entities/Services.cpp': SERVICE,
      'world/Seats.h': 'int32_t FindSeatByVehicle(int32_t vehicle);\n',
      'world/Use.cpp': 'void Use()\n{\n    if (FindSeatByVehicle(3)) {\n    }\n'
                       '    // int32_t FindSeatByVehicle(int32_t v) { }\n}\n'}, 0, []),
    ('a same-named helper local to another file',
     {'entities/Services.cpp': SERVICE,
      'world/A.cpp': 'namespace\n{\n' + SEATS + '}\n',
      'world/B.cpp': 'static ' + SEATS}, 0, []),
    ('tests and tools are not the program', {'entities/Services.cpp': SERVICE, 'tests/world/Fake.cpp': SEATS,
                                               'tools/Fake.cpp': SEATS}, 0, []),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as out:
                out.write(text)
        result = subprocess.run([sys.executable, CHECK, '--root', root], capture_output=True, text=True)
        return result.returncode, result.stdout


def main():
    failures = 0
    for name, files, code, lines in CASES:
        got_code, out = run(files)
        if got_code != code or any(line not in out.splitlines() for line in lines) or (not lines and out):
            print(f"FAIL {name}: exit {got_code}, output:\n{out}")
            failures += 1
    print("check-stand-ins: %d case(s) failed" % failures if failures else "check-stand-ins: all cases pass")
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
