#pragma once
// Ending the program from outside — SIGTERM (a shutdown, `kill`), SIGHUP (the
// terminal went away), SIGINT (Ctrl+C) — goes through the event loop as a
// normal quit, so the window's close step saves the open entry and texts (and
// the scheduler leaves as after a normal quit).

class QObject;

// Installs the handlers; from then on those signals make the application quit
// from its event loop. Call once, with an application object in place.
void quitOnTerminationSignals(QObject *parent);
