#pragma once

// On macOS the app offers to move itself out of a disk image or the Downloads
// folder into Applications. A Linux desktop installs programs through its
// package manager: there is no quarantine, disk image or Applications folder,
// so the start-up step finds nothing to move and the launch goes on.
namespace AppMover {

// The start-up step; returns false (the app keeps running) in every case here.
bool offerMove();

}  // namespace AppMover
