#pragma once
// Memory freed by the program goes back to the system, not only to the C library.
//
// Movies are decoded and drawn by many threads (each core of the player starts its
// own, and so do the still and poster decoders), and each thread allocates from a heap
// of its own. The C library by default raises the size from which it maps a block on
// its own every time such a block is freed, up to 32 MiB: after the first picture of a
// 1080p movie has been freed, pictures are carved out of the threads' heaps, and a
// thread's heap keeps up to twice that size free at its top without ever giving it
// back (trimming the heap does not reach other threads' heaps). Every movie played
// left some of its threads' heaps full of free pictures, and the process grew with
// every movie of a playlist, pass after pass.
//
// With a fixed size from which blocks are mapped on their own, a picture's memory is
// unmapped when it is freed (the decoders' and renderer's pools keep what they reuse),
// and the threads' heaps give back their free tops as they shrink.
#include <cstddef>

namespace HeapReturn {

// Blocks of this size and larger are mapped on their own and unmapped when freed.
constexpr std::size_t kMappedFromBytes = 1024 * 1024;
// A heap gives back its free top once it is larger than this.
constexpr std::size_t kKeptAtTopBytes = 128 * 1024;

// Fixes the heap's policy for the whole process; the first call does it, later calls
// do nothing. Cheap; any thread.
void install();

}  // namespace HeapReturn
