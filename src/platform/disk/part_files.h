// Files that exist only while they are being written (a new catalogue, an
// export's copy) and must not outlive a signal that ends the program.
#ifndef QUAVRIX_PLATFORM_DISK_PART_FILES_H_
#define QUAVRIX_PLATFORM_DISK_PART_FILES_H_

#include <string>

// Notes a host path to remove if the program is ended by a signal or exits
// before the file is renamed into place; a few at most are held at once.
void notePartFile(const std::string& hostPath);
// The file has been renamed or removed: nothing to clean up for it.
void forgetPartFile(const std::string& hostPath);
// Removes every noted file. Only async-signal-safe calls: a signal handler
// calls it. unlink never follows a link.
void removePartFiles();

#endif  // QUAVRIX_PLATFORM_DISK_PART_FILES_H_
