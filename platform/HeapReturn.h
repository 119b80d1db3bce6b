#pragma once
// Memory freed by the program goes back to the system, without every picture paying for it.
//
// Movies are decoded and drawn by many threads (each core of the player starts its
// own, and so do the still and poster decoders), and the C library gives every thread
// a heap of its own, up to eight per processor. A heap keeps the free space at its top
// up to twice the largest picture freed so far, and trimming the heaps reaches the free
// space inside each of them but not the tops of the threads' heaps. Every movie played
// brought more threads' heaps into use, each keeping its top full of free pictures, and
// the process grew with every movie of a playlist, pass after pass.
//
// Mapping every block of 1 MiB and more on its own (and unmapping it when freed) stopped
// that, but then every picture of every new decoder was fresh memory from the system,
// zeroed and faulted in page by page: opening a movie and an exact seek took two to
// three times as long. So instead:
// - the number of heaps is bounded (kHeaps): the threads share them, and what a closed
//   decoder freed is taken again by the next one;
// - pictures come from the heaps (only blocks of kMappedFromBytes and more are mapped
//   on their own), and a heap keeps at most kKeptAtTopBytes free at its top: a few
//   heaps with bounded tops, whatever was freed before;
// - when a movie or a decoder closes, the free memory inside every heap goes back to
//   the system on a worker thread (it walks every heap: milliseconds, tens on a busy
//   machine), once nothing has opened for kQuietMs and nothing is opening, so a movie
//   opened right after another reuses the memory the last one freed, however long its
//   opening takes.
#include <QtGlobal>

#include <cstddef>

namespace HeapReturn {

// The number of heaps the threads share.
constexpr int kHeaps = 4;
// Blocks of this size and larger (a 4K picture drawn for the screen) are mapped on
// their own and unmapped when freed; a 1080p or 4K decoded picture is not.
constexpr std::size_t kMappedFromBytes = 16 * 1024 * 1024;
// A heap gives back its free top once it is larger than this (a 1080p picture drawn
// for the screen, or two decoded ones).
constexpr std::size_t kKeptAtTopBytes = 8 * 1024 * 1024;
// A closed movie's memory goes back this long after the last movie or decoder closed
// or finished opening, with none opening.
constexpr int kQuietMs = 1000;
// An opening that does not end (its file's drive stopped answering) holds the give-back
// no longer than this after the last close or opening.
constexpr int kLongestOpeningMs = 10000;

// Fixes the heap's policy for the whole process; the first call does it, later calls
// do nothing. Cheap; any thread, best before the first thread starts.
void install();

// A movie or a decoder closed: the free memory of every heap goes back to the system
// once nothing opens for kQuietMs. Any thread; without an application object nothing
// is given back.
void movieClosed();
// A movie or a decoder opens: a give-back still waiting waits until it has opened.
// Every call is followed by one of movieOpened. Any thread.
void movieOpening();
// The movie or decoder has opened (a player: its first picture is up), failed or gone.
// Any thread.
void movieOpened();

// How many times free memory was given back so far (for tests and benchmarks, which
// wait for the next one).
quint64 givenBack();

}  // namespace HeapReturn
