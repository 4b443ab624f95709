#pragma once

#include "CSDR/CSDRDataObject.hpp"
#include "IPC/IPCDataObjectFactory.hpp"

// Places the copies of the current setup data object in the task's
// partition; Create answers null once the partition has no free block.
class CSDRDataObjectFactory : public IPCDataObjectFactoryT<CSDRDataObject> {
public:
    using IPCDataObjectFactoryT<CSDRDataObject>::IPCDataObjectFactoryT;
};
