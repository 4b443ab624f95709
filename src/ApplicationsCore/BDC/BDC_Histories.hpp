#pragma once

class DebugHistory;

// The debug histories of the setup task (the loader writes here) and of the
// flash writer (the document writer writes here), made on first use.
DebugHistory& BDC_SetupTaskHistory();
DebugHistory& BDC_FlashWriterHistory();
