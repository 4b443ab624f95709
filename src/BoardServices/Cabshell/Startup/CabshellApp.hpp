#pragma once

#include <string>

struct CabshellOptions {
    std::string dataRoot = "var";
    std::string contentFolder;  // filled into a new data root; empty: none
    // What the build generates (object pools), installed after it; a file
    // that changed with a rebuild replaces its installed copy. Empty: none.
    std::string generatedFolder;
    bool showHelp = false;
};

// Parses the command line; false (with a message) for a bad one.
bool CabshellParseArguments(int argc, char** argv, CabshellOptions& options, std::string& error);
std::string CabshellUsage();

// The program: opens the window, starts the board on the first paint, runs the
// message loop until the system manager has stopped everything after a close
// request (window close, Alt+F4, QUIT, SIGINT or SIGTERM), then releases the
// board. Returns the exit status.
int CabshellRun(const CabshellOptions& options);

// Asks the window to close, from any thread.
void CabshellRequestClose();

// Notes SIGINT and SIGTERM from now until the program runs, as a close the
// program takes once it runs. Async-signal-safe and needs no C++ run-time:
// it is meant for the executable's earliest start-up, before any library's
// initialiser, so that a stop asked for while the program loads is not lost.
void CabshellNoteEarlyStops();
