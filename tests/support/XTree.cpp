// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "XTree.h"

#include <X11/Xlib.h>

namespace {

// Walks the X server's window tree, with a round trip to the server for each window asked about.
// Query turns one reply into a Node; Gather recurses downward through the children, while TopLevel
// and Inside climb by parent. Nothing is cached, so a walk can see the tree change between steps.
struct Node {
    ::Window root = 0;
    ::Window parent = 0; // 0 for the root itself
    std::vector<unsigned long> children; // bottom to top, as the server stacks them
};

std::optional<Node> Query(Display* display, unsigned long window)
{
    Node node;
    ::Window* children = nullptr;
    unsigned count = 0;
    // A window already gone also raises BadWindow, which Xlib's default error handler answers by
    // ending the process; nullopt is reached only under a handler that returns.
    if (!XQueryTree(display, window, &node.root, &node.parent, &children, &count))
        return std::nullopt;
    node.children.assign(children, children + count);
    if (children)
        XFree(children);
    return node;
}

void Gather(Display* display, unsigned long under, int levels, std::vector<unsigned long>& found)
{
    if (levels <= 0)
        return;
    const auto node = Query(display, under);
    if (!node)
        return;
    for (const unsigned long child : node->children) {
        found.push_back(child);
        Gather(display, child, levels - 1, found);
    }
}

} // namespace

std::vector<unsigned long> XTree::Descendants(Display* display, unsigned long under, int levels)
{
    std::vector<unsigned long> found;
    Gather(display, under, levels, found);
    return found;
}

std::optional<unsigned long> XTree::TopLevel(Display* display, unsigned long window)
{
    for (unsigned long top = window;;) {
        const auto node = Query(display, top);
        if (!node)
            return std::nullopt;
        // The root's parent is 0, so asking about the root gives back the root.
        if (node->parent == node->root || node->parent == 0)
            return top;
        top = node->parent;
    }
}

bool XTree::Inside(Display* display, unsigned long window, unsigned long ancestor)
{
    // Comparing before querying lets a window count as inside itself without asking the server;
    // past the root, parent 0 ends the loop.
    while (window) {
        if (window == ancestor)
            return true;
        const auto node = Query(display, window);
        if (!node)
            return false;
        window = node->parent;
    }
    return false;
}
