// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Component.h"

#include <QFlags>
#include <functional>

// The keys and mouse buttons held during a mouse event.
enum class TShift { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = QFlags<TShift>;
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

// The handlers a control calls and a form publishes to its layout.
using TNotifyEvent = std::function<void(TObject* sender)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
