/*
 * Lists an X screen's monitors through RandR: the RandR 1.5 monitor list when the server offers
 * it, otherwise each output that drives a CRTC. list checks that the extension is present, asks
 * for version 1.5, and tries randrMonitors first. An empty answer from it, whether the server has
 * no monitors or a request failed, also falls back to randrOutputs. rectOf looks up a name in
 * whichever list came back.
 */
#include "platform/X11Monitors.h"

#include "platform/XcbSupport.h"

#include <xcb/randr.h>

#include <cstdlib>
#include <memory>

namespace X11Monitors {

namespace {

using XcbSupport::Reply;

QList<Monitor> randrMonitors(xcb_connection_t *c, xcb_window_t root)
{
    // The third argument asks only for the active monitors.
    Reply<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
    if (!monitors)
        return {};
    // Every name asked for at once, then read.
    QList<QRect> rects;
    QList<xcb_get_atom_name_cookie_t> names;
    // Each monitor's rectangle and the cookie for its name go in at the same index, so the second
    // loop can pair them by position.
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        rects.append(QRect(it.data->x, it.data->y, it.data->width, it.data->height));
        names.append(xcb_get_atom_name(c, it.data->name));
    }
    QList<Monitor> result;
    for (int i = 0; i < names.size(); ++i) {
        Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c, names.at(i), nullptr));
        // A monitor whose name cannot be read is dropped together with its rectangle, so the
        // result may be shorter than the server's list.
        if (!name)
            continue;
        result.append({QString::fromLatin1(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get())),
                       rects.at(i)});
    }
    return result;
}

QList<Monitor> randrOutputs(xcb_connection_t *c, xcb_window_t root)
{
    Reply<xcb_randr_get_screen_resources_current_reply_t> resources(xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, root), nullptr));
    if (!resources)
        return {};
    const xcb_randr_output_t *outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    QList<Monitor> result;
    for (int i = 0; i < count; ++i) {
        Reply<xcb_randr_get_output_info_reply_t> output(xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr));
        // An output with no CRTC is not showing anything, so it has no rectangle and is skipped.
        if (!output || output->crtc == XCB_NONE)
            continue;
        Reply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
            c, xcb_randr_get_crtc_info(c, output->crtc, resources->config_timestamp), nullptr));
        if (!crtc)
            continue;
        // Output names come as UTF-8 bytes, while monitor names are atom names read as Latin-1
        // above.
        result.append({QString::fromUtf8(reinterpret_cast<const char *>(xcb_randr_get_output_info_name(output.get())),
                                         xcb_randr_get_output_info_name_length(output.get())),
                       QRect(crtc->x, crtc->y, crtc->width, crtc->height)});
    }
    return result;
}

} // namespace

QList<Monitor> list(xcb_connection_t *c, xcb_window_t root)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_randr_id);
    if (!extension || !extension->present)
        return {};
    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    if (!version)
        return {};
    // This accepts 1.5 and later minors, and any later major version.
    if (version->major_version > 1 || version->minor_version >= 5) {
        QList<Monitor> monitors = randrMonitors(c, root);
        if (!monitors.isEmpty())
            return monitors;
    }
    return randrOutputs(c, root);
}

QRect rectOf(const QList<Monitor> &monitors, const QString &name)
{
    // With duplicate names the first match wins.
    for (const Monitor &monitor : monitors) {
        if (monitor.name == name)
            return monitor.rect;
    }
    return {};
}

} // namespace X11Monitors
