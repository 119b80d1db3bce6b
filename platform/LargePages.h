#pragma once
// Start-up builds the whole library in memory: hundreds of thousands of small
// allocations, hundreds of megabytes for a large library. Faulting that memory in
// page by page cost more than the reading itself on machines where a page fault is
// dear (virtual machines most of all). Where the kernel backs memory with large pages
// on request, the program asks the C library to request them for its heap; that can
// only be said before the process starts, so the program starts itself once more with
// the setting, first thing in main(). Starting again loads every shared library a second
// time (some 0.3-0.4 s on such a machine): for a small library that costs more than the
// large pages save, so only a library file of kWorthFromBytes or more starts it (about
// 4,500 movies; at 1,000 movies the two came out even, at 10,000 the large pages saved
// a second).
#include <QByteArray>

namespace LargePages {

constexpr long long kWorthFromBytes = 16LL * 1024 * 1024;

// The C library settings (GLIBC_TUNABLES) to start again with, given the present ones,
// the kernel's large-page mode (the text of its "enabled" switch, "[madvise]" ...) and the
// size of the library file start-up will read; empty when there is nothing to gain: large
// pages are never or always used already, the settings already say whether the heap asks
// for them, or the library is too small for them to pay.
QByteArray tunablesToRestartWith(const char* current, const QByteArray& kernelMode, long long libraryBytes);

// Starts the program again with large pages asked for when tunablesToRestartWith says
// so; returns (and the program goes on as it is) when not, or when starting again fails.
void restartWithLargePagesIfUseful(char** argv, long long libraryBytes);

}  // namespace LargePages
