#pragma once

class DebugHistory;

// "ISO Task Controller Debug Info": the task controller's history, which the
// pool's dump writes into. The task controller task enters it in the list of
// all histories.
DebugHistory& TCE_DebugHistory();
