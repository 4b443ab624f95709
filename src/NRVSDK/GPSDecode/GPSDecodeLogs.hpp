#pragma once

class DebugHistory;

// The GPS decode task's histories; the task's spawn registers them.
DebugHistory& GpsDMainLog();     // "GpsD Main Log", 256 entries
DebugHistory& GpsDCANLog();      // "GpsD CAN Log", 256 entries
DebugHistory& GpsDSerialLog();   // "GpsD Serial Log", 256 entries
DebugHistory& GpsDPeriodicLog(); // "GpsD Periodic Log", 2056 entries
