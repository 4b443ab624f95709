#pragma once

// The gateway's debug commands. Each prints to the debug console and returns 0.
int NAHelp();
int FakeRQMOn();
int FakeRQMOff();
