#pragma once
// The name the system shows for a thread (ps, /proc/<pid>/task/<tid>/comm). A new thread
// takes its maker's name, the program's for one made on the main thread, and so would look
// like a thread Qt has just made and not yet named (a file panel's look-up thread, which a
// closed panel waits for): every thread the program makes names itself first, with a name
// of its own.
namespace ThreadName {

// Names the calling thread `name`, cut to the 15 bytes the system keeps.
void set(const char* name);

}  // namespace ThreadName
