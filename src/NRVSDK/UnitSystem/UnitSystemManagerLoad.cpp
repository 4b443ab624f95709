// Loading of the unit system files.
#include "OSWrapper/DebugPrint.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

void UnitSystemManager::LoadUnitSystem(const char* language, bool)
{
    DebugPrintf("UnitSystemManager: WARNING - LoadUnitSystem(%s) - no unit file reader in this build\n",
                language ? language : "(null)");
}
