#pragma once

class DebugHistory;

// "CSDRDebugLog": the current setup data's history. The task registers it
// when it is built; until then entries are kept but not listed.
DebugHistory* CSDRDebugLog();
