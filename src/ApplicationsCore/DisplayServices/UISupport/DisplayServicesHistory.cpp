#include "UISupport/DisplayServicesHistory.hpp"

#include "DebugHistory/DebugHistory.hpp"

DebugHistory& DisplayServicesHistory()
{
    // Client threads may still log while the program exits: never destroyed.
    static auto* history = new DebugHistory("Display Services", 1024, true, true);
    return *history;
}
