#pragma once

// Stored pool versions as the whole terminal sees them (the four version
// commands are VT's own operations).

// Whether the versions root may be used now: always when versions are kept
// on the internal flash; on the card only while it is present and some
// component reports using it.
bool VTIsVersionStorageAllowed();

// Removes the versions root with every stored version; true when it went.
bool VTDeleteStoredPools();
