"""How the relay's process runs: on uvloop's event loop (Debian's python3-uvloop) where it is
installed, cheaper for each message than asyncio's own, else on asyncio's, the same in all
else (ARENA_LOOP=asyncio in the environment takes asyncio's all the same, to compare the two);
and with the collector of reference cycles run seldom.

Almost all the relay's garbage is freed by its reference counts the moment it is dropped. The
collector of cycles, by default, walks the objects every 700 more made than freed, and a walk of
the oldest walks every object the relay holds (a few hundred thousand with 2,000 screens): tens
of milliseconds each, many times a minute under load, every screen of the relay waiting
meanwhile. Run every 100,000 instead, and with the objects of the program itself (its modules,
made once) left out of every walk, it comes seldom, and the cycles are still freed."""

import asyncio
import gc
import os

try:
    import uvloop
except ImportError:  # the relay runs as well without it, only dearer
    uvloop = None

# Objects made and not yet freed before the youngest are walked; then as Python has it.
YOUNG = 100_000


def name() -> str:
    return "uvloop" if uvloop is not None and os.environ.get("ARENA_LOOP") != "asyncio" \
        else "asyncio"


def run(coroutine):
    """asyncio.run(coroutine), on uvloop's loop when there is one, the collector set as
    above."""
    _, middle, old = gc.get_threshold()
    gc.set_threshold(YOUNG, middle, old)
    gc.collect()
    gc.freeze()
    factory = uvloop.new_event_loop if name() == "uvloop" else None
    with asyncio.Runner(loop_factory=factory) as runner:
        return runner.run(coroutine)
