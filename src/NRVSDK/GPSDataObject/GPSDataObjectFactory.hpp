#pragma once

#include "GPSDataObject/GPSDataObject.hpp"
#include "GPSDataObject/SystemGPSDataObject.hpp"
#include "IPC/IPCDataObjectFactory.hpp"

// Copies placed in the producer's partition; Create answers null once the
// partition has no free block.
class GPSDataObjectFactory : public IPCDataObjectFactoryT<GPSDataObject> {
public:
    using IPCDataObjectFactoryT<GPSDataObject>::IPCDataObjectFactoryT;
};

class SystemGPSDataObjectFactory : public IPCDataObjectFactoryT<SystemGPSDataObject> {
public:
    using IPCDataObjectFactoryT<SystemGPSDataObject>::IPCDataObjectFactoryT;
};
