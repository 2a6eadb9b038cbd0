// velmorax-exchange-folders FIRST SECOND
//
// Exchanges the names of two existing entries on one file system in a single
// step (renameat2 with RENAME_EXCHANGE): at every moment each name holds one
// of the two folders, so a kill or a power loss never leaves either missing.
//
// Exit status: 0 exchanged; 1 the exchange failed (nothing changed);
// 2 the file system or kernel cannot exchange (nothing changed: the caller
// may fall back to two renames); 64 wrong arguments.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    if (argc != 3 || argv[1][0] != '/' || argv[2][0] != '/') {
        std::fprintf(stderr, "usage: velmorax-exchange-folders /ABSOLUTE/FIRST /ABSOLUTE/SECOND\n");
        return 64;
    }
    if (::renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) == 0)
        return 0;
    const int error = errno;
    std::fprintf(stderr, "velmorax-exchange-folders: %s\n", std::strerror(error));
    return (error == EINVAL || error == ENOSYS || error == ENOTSUP) ? 2 : 1;
}
