"""The relay's protocol as relay/protocol.json writes it (the page reads the same file): the
patterns of a line, a key and a room's code, the message kinds, the close codes."""

import json
import pathlib
import re

PROTOCOL = json.loads((pathlib.Path(__file__).resolve().parents[1] / "protocol.json")
                      .read_text(encoding="utf-8"))

_patterns = PROTOCOL["patterns"]
NUMBER = re.compile(_patterns["number"], re.ASCII)
TOKEN = re.compile(_patterns["token"], re.ASCII)
SHARD = re.compile(_patterns["shard"], re.ASCII)
CODE = re.compile(_patterns["room"], re.ASCII)
LOWEST, HIGHEST = PROTOCOL["numberRange"]
LINE_END = PROTOCOL["lineEnd"]
ROLES = tuple(PROTOCOL["roles"])
PLAYERS = tuple(PROTOCOL["players"])
WHOSE = tuple(PROTOCOL["whose"])
# The turn of a question the players' pages disagree on: nobody's.
DISPUTED = PROTOCOL["disputed"]
EXCHANGES = tuple(PROTOCOL["exchanges"])
CLOSE = PROTOCOL["close"]
MAX_MESSAGE = PROTOCOL["limits"]["message"]



def is_line(text) -> bool:
    """A line a room takes: one number the game reads as one answer (an optional minus sign
    and decimal digits, within its 32-bit range) and a line end."""
    if not isinstance(text, str) or not text.endswith(LINE_END):
        return False
    number = text[:-len(LINE_END)]
    return NUMBER.fullmatch(number) is not None and LOWEST <= int(number) <= HIGHEST


def is_token(text) -> bool:
    return isinstance(text, str) and TOKEN.fullmatch(text) is not None


def is_code(text) -> bool:
    return isinstance(text, str) and CODE.fullmatch(text) is not None


def is_shard(text) -> bool:
    return isinstance(text, str) and SHARD.fullmatch(text) is not None
