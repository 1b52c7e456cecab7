"""The relay between two screens of one game: rooms where a host and a guest play, and others
watch, each screen running the game itself from the room's lines (doc/relay.md).

protocol: the protocol's facts, from relay/protocol.json (the page reads the same file);
limits:   every limit, in Limits;
room:     a room's rules, on plain data, whatever keeps it;
store:    where rooms are kept (MemoryStore, the default) and the face another store has;
server:   the WebSocket transport; cli: the command line."""

from .limits import Limits
from .room import Outcome, Refused, Room
from .store import MemoryStore

__all__ = ["Limits", "MemoryStore", "Outcome", "Refused", "Room"]
