// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "KeyboardLayouts.h"

#include <QGuiApplication>

#include <memory>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// Finds the Latin letter of a key by searching two keymaps in turn, the user's from the X server
// and then a built-in US one. LatinLetter makes a context, has each keymap built from it, and
// passes them to FirstLatinLetter, where a null keymap simply yields no letter. Contexts and
// keymaps are held by owning pointers, so every return path releases them.
struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
using Context = std::unique_ptr<xkb_context, ContextFree>;
using Keymap = std::unique_ptr<xkb_keymap, KeymapFree>;

// The letter of the key's first level in the first layout of `keymap` that gives it a Latin
// letter, upper-cased.
QChar FirstLatinLetter(xkb_keymap* keymap, xkb_keycode_t keycode)
{
    if (!keymap)
        return {};
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, keycode);
    // With layouts Russian then US, the key giving U+0444 in the first is passed over as Cyrillic,
    // and its "a" in the second is returned as "A".
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        const xkb_keysym_t* syms = nullptr;
        // Level 0 is the key without Shift. The symbols belong to the keymap and must not be freed
        // here.
        const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, 0, &syms);
        for (int i = 0; i < count; ++i) {
            const char32_t code = xkb_keysym_to_utf32(syms[i]);
            // Zero means the symbol has no character; above 0xFFFF it would not fit one QChar.
            if (code > 0 && code <= 0xFFFF) {
                const QChar letter(static_cast<char16_t>(code));
                if (letter.isLetter() && letter.script() == QChar::Script_Latin)
                    return letter.toUpper();
            }
        }
    }
    return {};
}

// The X server's keymap of the core keyboard: every layout the user has set up.
Keymap UserKeymap(xkb_context* context)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // The XKB extension has to be set up on this connection before the device and keymap calls
    // below can work. The connection is Qt's, so it is not closed here.
    if (!connection
        || !xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return nullptr;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return nullptr;
    return Keymap(xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

Keymap UsKeymap(xkb_context* context)
{
    // The names left null are filled in with the library's defaults.
    xkb_rule_names names{};
    names.layout = "us";
    return Keymap(xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

} // namespace

QChar KeyboardLayouts::LatinLetter(quint32 keycode)
{
    if (keycode == 0)
        return {};
    const Context context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context)
        return {};
    // The temporary keymap lives until the end of the statement, so the raw pointer stays valid
    // during the search.
    QChar letter = FirstLatinLetter(UserKeymap(context.get()).get(), keycode);
    if (letter.isNull())
        letter = FirstLatinLetter(UsKeymap(context.get()).get(), keycode);
    return letter;
}
