// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QMessageBox>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

// An error that reached the layer, as it is put before the user: in a message box.
struct TErrorBox {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::Critical;

    bool operator==(const TErrorBox&) const = default;
};

namespace ErrorBox {

// The kind of an error as the boxes name it: the layer's own class name for its errors, the C++
// type name for any other standard exception.
QString KindOf(std::exception_ptr error);
QString MessageOf(std::exception_ptr error);

// The box for an error that escaped the program's start-up: titled "Application Error", naming
// the error's kind and message.
TErrorBox ForStartup(std::exception_ptr error);
// The box for an error raised by an event handler: captioned with the application's title.
TErrorBox ForHandler(std::exception_ptr error, const QString& title);

// The message box a report shows.
std::unique_ptr<QMessageBox> Build(const TErrorBox& box);

// Puts the box before the user (modal, until dismissed), or hands it to the reporter set below.
void Report(const TErrorBox& box);
using Reporter = std::function<void(const TErrorBox&)>;
// Replaces how boxes are shown, so that tests can record them; an empty one restores the
// message box. Returns the reporter it replaces.
Reporter SetReporter(Reporter reporter);

// Runs an event handler of the program; an error it raises is reported and goes no further, so
// the message loop carries on. The error is stopped here, before it would unwind through Qt's
// widget code (built without exception support, so it would skip Qt's own clean-up on the way);
// the application object's event delivery catches whatever else escapes.
template <class Handler>
void CallHandler(Handler&& handler);
void ReportHandlerError(std::exception_ptr error);

} // namespace ErrorBox

template <class Handler>
void ErrorBox::CallHandler(Handler&& handler)
{
    try {
        handler();
    } catch (...) {
        ReportHandlerError(std::current_exception());
    }
}
