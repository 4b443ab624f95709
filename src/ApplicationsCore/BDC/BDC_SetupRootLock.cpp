#include "BDC/BDC_SetupRootLock.hpp"

#include "BDC/BDC_SetupRoot.hpp"

BDC_SetupRootLock::BDC_SetupRootLock(BDC_SetupRoot* root) : IPCDataObjectAccessor(root) {}
