#pragma once

class DebugHistory;

// The debug history "Reporting PDF" that every report module writes to.
DebugHistory& ReportingLog();
