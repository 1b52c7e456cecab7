"""What the test scripts share: game.py (starting the game, the menu text, verdicts, the first
difference of two outputs) and terminal.py (the game on a pseudo-terminal)."""
