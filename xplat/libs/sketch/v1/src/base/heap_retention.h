#pragma once
// The allocator's memory kept between strokes. A stroke's end builds planar maps and outline
// buffers of a few megabytes and frees them again; by default the C library hands such blocks
// straight back to the system (large ones are mapped and unmapped one by one, and the top of the
// heap is trimmed as soon as it is free), so every stroke pays page faults to get the same memory
// back. Kept, the memory of one stroke serves the next.

namespace base {

// Call once at start-up, before other threads start: blocks up to 32 MB come from the heap, up to
// 128 MB of free heap is kept rather than returned, and 24 MB of it is touched now so that the
// first stroke finds it ready. Larger blocks (whole-page pictures) still go straight back to the
// system. Does nothing where the C library has no such settings.
void keepHeapBetweenStrokes();

}  // namespace base
