#!/usr/bin/env python3
"""The Windows game must run with no DLL beside it: every DLL it imports is one that Windows
itself provides. Usage: system_dlls_only.py OBJDUMP GAME.exe"""

import re
import subprocess
import sys

from support.game import run_cases

# The system's own DLLs that a MinGW-w64 program may need; the C runtime's own, msvcrt.dll,
# is one of them (the UCRT's api-ms-win-crt-* sets too).
SYSTEM = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "ws2_32.dll",
          "ntdll.dll", "ucrtbase.dll"}


def imports(objdump: str, game: str) -> list[str]:
    headers = subprocess.run([objdump, "-p", game], capture_output=True, check=True, text=True)
    imported = re.findall(r"DLL Name: (\S+)", headers.stdout)
    foreign = [name for name in imported
               if name.lower() not in SYSTEM and not name.lower().startswith("api-ms-win-")]
    print("imports:", " ".join(imported))
    if not imported:
        return ["no imports found"]
    return [f"not a Windows system DLL: {' '.join(foreign)}"] if foreign else []


def main() -> int:
    objdump, game = sys.argv[1], sys.argv[2]
    return run_cases([(f"{game} imports the system's DLLs alone", lambda: imports(objdump, game))])


if __name__ == "__main__":
    sys.exit(main())
