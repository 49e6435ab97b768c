// Lists the shown windows of the display, one a line: the X id, a tab, the title (UTF-8). Other windows come
// and go while the tree is walked (tooltips, closing dialogs): each request's own error says that its window
// went, and only that window and what was under it are left out. A whole-program X error handler, as a walk
// with Xlib has, would end the walk instead, with nothing found.
//   look_windows
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Atoms {
    xcb_atom_t netWmName;
    xcb_atom_t utf8;
};

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::string(name).size()), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The reply of `cookie`, or nothing when the request failed (its window went); the error is dropped.
template <class Reply, class Cookie, class Read>
Reply* ReplyOf(xcb_connection_t* x, Cookie cookie, Read read) {
    xcb_generic_error_t* error = nullptr;
    Reply* reply = read(x, cookie, &error);
    std::free(error);
    return reply;
}

std::string PropertyText(xcb_connection_t* x, xcb_get_property_cookie_t cookie) {
    xcb_get_property_reply_t* reply = ReplyOf<xcb_get_property_reply_t>(x, cookie, xcb_get_property_reply);
    std::string text;
    if (reply && reply->format == 8)
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
}

// What is asked of a window, sent for all of a parent's windows before any reply is read: one round trip for
// a parent's windows, not one for each.
struct Asked {
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_property_cookie_t netName, name;
};

// Prints the shown windows under `parent`, each before what is under it, in the server's stacking order
// (bottom first) among siblings.
void ListUnder(xcb_connection_t* x, const Atoms& atoms, xcb_window_t parent) {
    xcb_query_tree_reply_t* tree =
        ReplyOf<xcb_query_tree_reply_t>(x, xcb_query_tree(x, parent), xcb_query_tree_reply);
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    std::vector<Asked> asked;
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        const xcb_window_t window = children[i];
        asked.push_back(
            {window, xcb_get_window_attributes(x, window),
             xcb_get_property(x, 0, window, atoms.netWmName, atoms.utf8, 0, 1024),
             xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024)});
    }
    std::free(tree);
    for (const Asked& each : asked) {
        xcb_get_window_attributes_reply_t* attributes =
            ReplyOf<xcb_get_window_attributes_reply_t>(x, each.attributes, xcb_get_window_attributes_reply);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        std::string title = PropertyText(x, each.netName);
        const std::string name = PropertyText(x, each.name);
        if (title.empty()) title = name;
        if (shown) std::printf("%u\t%s\n", each.window, title.c_str());
        ListUnder(x, atoms, each.window);
    }
}

} // namespace

int main() {
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fputs("look_windows: the display does not answer\n", stderr);
        return 2;
    }
    const Atoms atoms{Atom(x, "_NET_WM_NAME"), Atom(x, "UTF8_STRING")};
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(x)); screen.rem;
         xcb_screen_next(&screen))
        ListUnder(x, atoms, screen.data->root);
    const bool broken = xcb_connection_has_error(x);
    xcb_disconnect(x);
    return broken ? 2 : 0;
}
