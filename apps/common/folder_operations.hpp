#pragma once
// Folders and the moves of whole files between them: what a program needs to put a set of
// outputs in place together. Failures come back as the system's reason (errno). (Whether a
// folder can be written, and the outputs themselves: vesculan/files.hpp.)

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vesculan::platform {

enum class PathKind { missing, regularFile, folder, other };

// What stands at path (a symbolic link is followed); missing also when it cannot be told,
// with the system's reason in *error then (0 when the path simply does not exist).
PathKind pathKind(const char* path, int* error) noexcept;

// Creates one folder (open to everyone the umask allows). Returns 0 or the system's reason.
int createFolder(const char* path) noexcept;

// Creates a fresh folder whose name starts with prefix and ends in six random characters.
// Returns its name, or an empty string with the system's reason in *error.
std::string createUniqueFolder(const std::string& prefix, int* error);

// Renames within one file system, replacing a file at to. Returns 0 or the system's reason.
int renamePath(const char* from, const char* to) noexcept;

// Removes a file. Returns 0 or the system's reason (ENOENT when it does not exist).
int removeFile(const char* path) noexcept;

// Removes a folder and everything in it. Returns 0 or the first reason met.
int removeFolderTree(const char* path) noexcept;

// Opens folder and takes an exclusive lock (flock) on it, held until the descriptor is closed
// and released by the system when the process ends, however it ends. With wait the call
// waits for a lock another process holds; without, it fails (EWOULDBLOCK). Returns the
// descriptor, or -1 with the system's reason in *error. A symbolic link is not followed.
int lockFolder(const char* folder, bool wait, int* error) noexcept;

// Closes a descriptor from lockFolder, which ends the lock.
void unlockFolder(int descriptor) noexcept;

// The names of the entries of a folder (without . and ..); empty when it cannot be read.
std::vector<std::string> folderEntryNames(const char* folder);

// The path made absolute against the working folder, with its . and .. resolved in its text.
std::string absolutePath(const std::string& path);

// Whether two existing paths lie on one file system (a rename between them can succeed).
bool onSameFileSystem(const char* first, const char* second) noexcept;

// The first maxBytes bytes of a file (all of a shorter one). Returns 0 or the system's reason.
int readFileStart(const char* path, size_t maxBytes, std::string& bytes);

}  // namespace vesculan::platform
