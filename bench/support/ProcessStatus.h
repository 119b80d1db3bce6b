#pragma once
// This process's own figures as the system keeps them (/proc/self/status).

namespace ProcessStatus {
// The figure `field` ("VmRSS", "VmHWM" …) in KiB; -1 when it cannot be read.
long kib(const char* field);
}
