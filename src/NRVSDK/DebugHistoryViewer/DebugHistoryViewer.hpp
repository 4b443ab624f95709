#pragma once

#include <istream>

#include "OSWrapper/StatusCodes.hpp"

// The interactive history viewer ("plow"): a task that shows a menu on the
// debug output and reads one word at a time from the console to list, reset,
// stop, dump and page through the histories. Only the operator ends it, by
// typing a word beginning with 'q' (or by closing its input).

// Starts the viewer task (task-table row 2/1 "tPlow") when none runs. 0.
StatusCode PlowStart();
// When the viewer runs, asks the operator to quit it and waits until it has
// ended. The window calls it while the program exits.
void PlowStop();
bool PlowIsRunning();

// Where the viewer reads its words; standard input unless set. Set it while
// no viewer runs; the stream must outlive the viewer.
void PlowSetInput(std::istream* input);

// The viewer's loop on the calling thread (the task runs it on its input).
void PlowRun(std::istream& input);
