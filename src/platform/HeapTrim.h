#pragma once

// Hands the heap that closed or discarded pages freed back to the system.
// glibc keeps freed memory in its arenas, so a browser process that once
// held many pages stays that size unless asked to let go.
namespace HeapTrim {

// Trims once things have settled: a while after the last request (so the
// engine has finished tearing down what was let go, and a Close All of many
// pages trims once), but never later than a few seconds after the first.
// Call from the GUI thread.
void soon();

// Trims now. Answers whether the C library could give anything back (always
// false where it has no such call).
bool now();

} // namespace HeapTrim
