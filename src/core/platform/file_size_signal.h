#pragma once
// A limit on the size of the files a program may write (ulimit -f, a desktop's resource limits)
// makes the kernel send SIGXFSZ at the write that would cross it, and that signal ends the
// program on the spot: the note being written lost, a hot journal left beside the book. Ignored,
// the write fails with EFBIG instead, and the program tells it as it tells a full disk.

namespace core::platform {

// From now on a write past the file-size limit fails rather than ending the program.
void ignoreFileSizeSignal();

}  // namespace core::platform
