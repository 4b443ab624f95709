/*
 * Builds each debug history inside its accessor, so it is ready before the first caller uses it.
 */
#include "BDC/BDC_Histories.hpp"

#include "DebugHistory/DebugHistory.hpp"

DebugHistory& BDC_SetupTaskHistory()
{
    static DebugHistory history("BDC Setup Task", 1024, false, true);
    return history;
}

DebugHistory& BDC_FlashWriterHistory()
{
    static DebugHistory history("BDC FlashWriter", 1024, true, true);
    return history;
}
