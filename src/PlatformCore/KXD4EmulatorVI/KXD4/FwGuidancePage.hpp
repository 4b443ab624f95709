#pragma once

#include <cstdint>

// The guidance setup page's pieces the track definition uses.

// Applies a mode change chosen on the page but not yet confirmed.
void ModeApply();
// The rows of straight and circle modes.
void ModeRows(bool ownRecord);
// Marks the current reference for writing, or sends it to the other display
// while tracks are shared.
void ReferenceSave();
// After a circle definition: load, save, redraw and show the centre.
void CircleComplete();
// Ends a definition under way.
void DefinitionAbort();
void DrawLineInfo();
void DrawCentre();
