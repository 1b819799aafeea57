// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "WindowFrame.h"

#if TROCELO_X11
#include "X11Window.h"
#endif

#include <QWidget>
#include <QWindow>
#include <chrono>

namespace {

// Qt's own idea of the frame: known on most window systems as soon as the native window exists.
QMargins QtFrame(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

} // namespace

namespace WindowFrame {

bool AskedBeforeMap()
{
#if TROCELO_X11
    return X11Window::Active();
#else
    return false;
#endif
}

bool AskBeforeMap([[maybe_unused]] const QWidget& window)
{
#if TROCELO_X11
    if (X11Window::Active())
        return X11Window::AskBeforeMap(window);
#endif
    return false;
}

WindowPlacement::FrameAtShow AtShow(const QWidget& window, [[maybe_unused]] bool& asked, QMargins& frame)
{
    using enum WindowPlacement::FrameAtShow;
#if TROCELO_X11
    // A window manager answers within milliseconds.
    if (X11Window::Active())
        return X11Window::FrameAtShow(window, asked, frame, std::chrono::milliseconds(200));
#endif
    // Elsewhere the platform knows the frame as soon as the native window exists, or never.
    frame = QtFrame(window);
    return frame.isNull() ? None : Told;
}

QMargins Current(const QWidget& window)
{
#if TROCELO_X11
    if (const auto told = X11Window::Current(window))
        return *told;
#endif
    return QtFrame(window);
}

bool WhollyInsideItsFrame([[maybe_unused]] const QWidget& window)
{
#if TROCELO_X11
    return X11Window::WhollyInsideItsFrame(window);
#else
    return true;
#endif
}

void NoRedrawRequests([[maybe_unused]] const QWidget& window)
{
#if TROCELO_X11
    X11Window::NoRedrawRequests(window);
#endif
}

void Watch([[maybe_unused]] std::function<void(QWidget* window)> changed)
{
#if TROCELO_X11
    X11Window::Watch(std::move(changed));
#endif
}

} // namespace WindowFrame
