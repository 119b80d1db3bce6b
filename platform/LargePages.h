#pragma once
// Start-up builds the whole library in memory: hundreds of thousands of small
// allocations, hundreds of megabytes for a large library. Faulting that memory in
// page by page cost more than the reading itself on machines where a page fault is
// dear (virtual machines most of all). Where the kernel backs memory with large pages
// on request, the program asks the C library to request them for its heap; that can
// only be said before the process starts, so the program starts itself once more with
// the setting, first thing in main().
#include <QByteArray>

namespace LargePages {

// The C library settings (GLIBC_TUNABLES) to start again with, given the present ones
// and the kernel's large-page mode (the text of its "enabled" switch, "[madvise]" ...);
// empty when there is nothing to gain: large pages are never or always used already,
// or the settings already say whether the heap asks for them.
QByteArray tunablesToRestartWith(const char* current, const QByteArray& kernelMode);

// Starts the program again with large pages asked for when tunablesToRestartWith says
// so; returns (and the program goes on as it is) when not, or when starting again fails.
void restartWithLargePagesIfUseful(char** argv);

}  // namespace LargePages
