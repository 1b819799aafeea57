// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "ErrorBox.h"

#include "Exception.h"

#include <QCoreApplication>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace {

// Turns a caught exception into a message for the user. ForStartup and ForHandler read its kind
// and text through KindOf and MessageOf, which rethrow it to find its type, and Report passes the
// resulting box to the installed reporter or, with none, shows it modally. The reporter lives in a
// function-local static, returned by reference so that SetReporter can replace it.
ErrorBox::Reporter& CurrentReporter()
{
    static ErrorBox::Reporter reporter;
    return reporter;
}

QString TypeName(const std::type_info& type)
{
    int status = 0;
    // The result is allocated with malloc, hence the free below; if demangling fails, the raw type
    // name is used.
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && readable ? readable : type.name());
    std::free(readable);
    return name;
}

} // namespace

QString ErrorBox::KindOf(std::exception_ptr error)
{
    try {
        // The pointer must not be null. The first matching clause wins, so Exception has to stay
        // ahead of std::exception.
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return QString::fromLatin1(e.ClassName());
    } catch (const std::exception& e) {
        // typeid on the reference gives the thrown type, so a std::out_of_range is not named as
        // std::exception.
        return TypeName(typeid(e));
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString ErrorBox::MessageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("An error of unknown kind was raised.");
    }
}

TErrorBox ErrorBox::ForStartup(std::exception_ptr error)
{
    // A std::runtime_error holding "disk full" reads "std::runtime_error: disk full".
    return {QStringLiteral("Application Error"), KindOf(error) + QStringLiteral(": ") + MessageOf(error),
            QMessageBox::Critical};
}

TErrorBox ErrorBox::ForHandler(std::exception_ptr error, const QString& title)
{
    return {title, MessageOf(error), QMessageBox::Critical};
}

std::unique_ptr<QMessageBox> ErrorBox::Build(const TErrorBox& box)
{
    auto message = std::make_unique<QMessageBox>(box.Icon, box.Caption, box.Text, QMessageBox::Ok);
    // Without this, Qt could take a message containing tags for rich text.
    message->setTextFormat(Qt::PlainText);
    return message;
}

void ErrorBox::Report(const TErrorBox& box)
{
    if (const Reporter& reporter = CurrentReporter())
        reporter(box);
    else
        Build(box)->exec();
}

ErrorBox::Reporter ErrorBox::SetReporter(Reporter reporter)
{
    return std::exchange(CurrentReporter(), std::move(reporter));
}

void ErrorBox::ReportHandlerError(std::exception_ptr error)
{
    // The application object has made its title Qt's application name.
    Report(ForHandler(error, QCoreApplication::applicationName()));
}
