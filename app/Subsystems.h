#pragma once
// Wires the program's subsystems into the application before its start-up:
// the postal-codes database (opened at start-up, offered for saving at
// close, matched by the index views' Verify), the record window and the
// configuration window, the event editor and the event list of the main
// frame. main() and the application tests
// run this same wiring.

class CCorvellaApp;

namespace postal {
class CPostalDatabase;
}

// Before app.InitInstance; the database outlives the application.
void InstallSubsystems(CCorvellaApp& app, postal::CPostalDatabase& database);
