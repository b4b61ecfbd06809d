#pragma once
// The allocator keeps what the program frees for its next allocations; after a burst of work (a page
// opened, strokes drawn, a save) that is many megabytes held while nothing needs them. The host hands
// them back once it has gone quiet.

namespace host {

// Returns the allocator's free pages to the system. Takes a few milliseconds: call it when idle.
void returnFreedMemoryToSystem();

}  // namespace host
