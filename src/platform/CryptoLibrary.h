#pragma once

// libgcrypt, shared by two libraries the program loads on worker threads:
// libsecret (the keychain) and libssh (pulled in by FFmpeg with the media
// module). Each sets libgcrypt up on its first use unless that is already
// finished: libsecret on its first call to the Secret Service, libssh from
// its load-time initialiser, inside the dynamic loader. libgcrypt's set-up
// is not safe on two threads at once: run side by side, one library can use
// or replace what the other is still setting up, and the program crashes
// at start.
//
// prepare() finishes the set-up once for the process, before either library
// gets there; both then find it finished and skip their own. The keychain
// calls it before it opens libsecret, the media module before it loads
// itself, both on their worker threads: a second caller waits for the first
// (well under a millisecond: libgcrypt is already mapped, through the
// session bus library). Without libgcrypt it does nothing: neither library
// can load then. Safe on any thread; never on the main thread in the program,
// which never waits for a library it does not need for its first window.
namespace CryptoLibrary {

void prepare();

} // namespace CryptoLibrary
