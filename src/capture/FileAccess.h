#pragma once

// Who may read a new file the program writes. The cache (captures, quick
// action copies) is the user's alone; a file the user saves somewhere gets
// the modes the user's umask gives every new file.
enum class FileAccess {
    ownerOnly, // 0600
    usual,     // 0666 less the umask
};
