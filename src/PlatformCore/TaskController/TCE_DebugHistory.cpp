/*
 * Holds the one DebugHistory instance, built on the first call.
 */
#include "TaskController/TCE_DebugHistory.hpp"

#include "DebugHistory/DebugHistory.hpp"

DebugHistory& TCE_DebugHistory()
{
    static DebugHistory history("ISO Task Controller Debug Info", 256, true, true);
    return history;
}
