#pragma once

namespace corvina {

// Waits the given time while the calling thread's event loop keeps running
// (timers, input, datagrams). 0 or less processes pending events once.
// For the GUI thread only; worker jobs sleep.
void waitPumping(int milliseconds);

} // namespace corvina
