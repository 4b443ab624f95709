#pragma once

#include "IPC/IPCDataObjectAccessor.hpp"

class BDC_SetupRoot;

// The one lock of all setup data, for readers and writers alike; the thread
// that holds it may take it again. Entity pointers are valid only while it
// is held.
class BDC_SetupRootLock : public IPCDataObjectAccessor {
public:
    explicit BDC_SetupRootLock(BDC_SetupRoot* root);
    ~BDC_SetupRootLock() override = default;
};
