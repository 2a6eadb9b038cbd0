#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// What every part of the platform layer that speaks XCB needs: replies that
// free themselves, Qt's own connection, and atoms by name.
namespace XcbSupport {

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
// An XCB reply (or any malloc'd XCB result), freed when it goes.
template<typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The connection Qt's xcb platform works on; null on any other platform.
xcb_connection_t *qtConnection();

// The atom of that name, made when the server has none unless `onlyIfExists`;
// XCB_ATOM_NONE when there is none or the server did not answer.
xcb_atom_t atom(xcb_connection_t *c, const QByteArray &name, bool onlyIfExists = false);

} // namespace XcbSupport
