#pragma once

namespace corvina {

// Gives the memory freed since back to the system. The allocator keeps
// what a long list of rows took once, and a headless instance that served
// one large search would show it for as long as it runs.
void returnFreedMemory();

} // namespace corvina
