#!/usr/bin/env python3
"""The Windows game must run with no DLL beside it: every DLL it imports is one that Windows
itself provides. Usage: system_dlls_only.py OBJDUMP GAME.exe"""

import re
import subprocess
import sys

# The system's own DLLs that a MinGW-w64 program may need; the C runtime's own, msvcrt.dll,
# is one of them (the UCRT's api-ms-win-crt-* sets too).
SYSTEM = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "ws2_32.dll",
          "ntdll.dll", "ucrtbase.dll"}


def main() -> int:
    objdump, game = sys.argv[1], sys.argv[2]
    headers = subprocess.run([objdump, "-p", game], capture_output=True, check=True, text=True)
    imported = re.findall(r"DLL Name: (\S+)", headers.stdout)
    foreign = [name for name in imported
               if name.lower() not in SYSTEM and not name.lower().startswith("api-ms-win-")]
    print("imports:", " ".join(imported))
    if not imported or foreign:
        print("not a Windows system DLL:", " ".join(foreign) or "(no imports found)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
