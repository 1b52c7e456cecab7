/*
 * Supplies one shared GameEvents object, built on the first call.
 */
#include "combat/game_events.hpp"

GameEvents& GameEvents::none() {
    static GameEvents ignored;
    return ignored;
}
