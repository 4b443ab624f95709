#pragma once

class DebugHistory;

// "Boom Section Control": everything section control logs, registered on
// first use.
DebugHistory& BSC_DebugHistory();
