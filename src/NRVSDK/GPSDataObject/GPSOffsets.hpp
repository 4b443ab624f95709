#pragma once

// Offsets of the configured geometry, in centimetres: lateral positive to the
// right of the direction of travel, inline positive rearward.
struct GPSOffsetPair {
    double Lateral = 0.0;
    double Inline = 0.0;
};

// Relative to the machine's non-steering axle.
struct MachineOffsets {
    GPSOffsetPair Receiver;
    GPSOffsetPair Articulation;
    GPSOffsetPair Connection;
    GPSOffsetPair Wheelbase;
};

// Relative to the implement's control point.
struct ImplementOffsets {
    GPSOffsetPair Receiver;
    GPSOffsetPair FrontConnection;
    GPSOffsetPair FrontEdge;
    GPSOffsetPair RearEdge;
    GPSOffsetPair RearConnection;
};
