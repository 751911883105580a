// The program's entry and end: the set-up record, the display mode, the roster
// menu, the session and the goodbye.
#pragma once

// Runs the whole program on the installed back end and returns its exit code
// (0 normal end, 1 setup.dat missing or an environment file unreadable).
int RunProgram();

class Session;
// The same with a session of the caller's, whose game outlives the run (tests
// look at it afterwards).
int RunProgram(Session& session);
