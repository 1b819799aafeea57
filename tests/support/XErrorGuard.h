// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

// While one lives, an X protocol error is no failure of the process: windows come and go while
// they are looked at, and a request about one that has just gone fails harmlessly. The code of
// the last error is kept for whoever asks (errors come late: sync the connection first). Guards
// nest; each puts back, when it ends, what was there before it.
class XErrorGuard {
public:
    XErrorGuard();
    ~XErrorGuard();
    XErrorGuard(const XErrorGuard&) = delete;
    XErrorGuard& operator=(const XErrorGuard&) = delete;

    // The error code (BadWindow, BadAccess...) of the last error since the guard began or was
    // cleared; 0 for none.
    int LastError() const { return lastError_; }
    void Clear() { lastError_ = 0; }

private:
    friend struct XErrorNote;
    static inline XErrorGuard* current_ = nullptr;

    int lastError_ = 0;
    XErrorGuard* outer_ = nullptr;
    // Xlib's handler before this guard, kept without Xlib's types (its header clashes with Qt's).
    void (*outerHandler_)() = nullptr;
};
