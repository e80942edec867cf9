#pragma once

// The memory a long burst of work freed, back to the system.
namespace FreedMemory {

// The C library keeps what the program frees for its next allocations, on the heap and in
// each thread's arena, and gives back only the top of each: after the start (QML compiling
// the window, the library read on a worker) most of it lies below what stays in use. This
// gives back every wholly free page of them.
void giveBack();

}  // namespace FreedMemory
