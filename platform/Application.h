// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Component.h"
#include "LayoutReader.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QApplication;

// The application object: owner of the windows, keeper of the main window and the message loop.
class TApplication : public TComponent {
public:
    // Starts Qt with the program's name alone: the program reads no command line, so none of Qt's
    // own options can reach it.
    explicit TApplication(const QString& programPath);
    ~TApplication() override;

    // The application's start-up hook: a program may register what it needs before its first
    // form is made. Ours registers nothing, so there is nothing to do.
    void Initialize() {}

    // Creates a window of class T from its layout into `reference`; the first one becomes the
    // main window. The window stays hidden until Run. When the window is destroyed, the
    // reference is set to null.
    template <class T>
    void CreateForm(T*& reference)
    {
        EndIfDisplayGone();
        T* form = TForm::Create<T>(this);
        reference = form;
        references_.emplace_back(form, [&reference, form] {
            if (reference == form)
                reference = nullptr;
        });
        Adopt(form);
    }

    // Shows the main window in its window state and serves events until it closes.
    void Run();
    // Ends the message loop (or keeps it from starting).
    void Terminate();
    bool Terminated() const { return terminated_; }

    TForm* MainForm() const { return mainForm_; }
    QString Title() const { return title_; }

    // The title the program file's name gives: no folder, nothing from the first full stop on,
    // every letter after the first in lower case.
    static QString TitleFromPath(const QString& path);

private:
    class MainFormWatch;
    // Ends the program (exit code 1, one line) if the display has gone away.
    static void EndIfDisplayGone();
    // Keeps the form: the first one becomes the main window, whose closing ends the message loop;
    // a form destroyed clears its reference.
    void Adopt(TForm* form);
    void FormDestroyed(TForm* form);

    std::unique_ptr<QApplication> qt_;
    TForm* mainForm_ = nullptr;
    // The references CreateForm filled, with what clears each.
    std::vector<std::pair<TForm*, std::function<void()>>> references_;
    QString title_;
    bool terminated_ = false;
    std::unique_ptr<MainFormWatch> mainFormWatch_;
};

// The one application object of the program.
extern TApplication* Application;

// Runs a program on this layer: starts the application object, runs the program's main block on
// it and gives the program's exit code. A display that cannot be opened ends the program with
// exit code 1 and one line on standard error; an error that escapes the main block is shown in
// an "Application Error" box and ends it with exit code 1; otherwise the exit code is 0.
// `language` names the language of the program's texts (as "pt_BR"); Qt's locale is set to it.
// `desktopEntry` names the desktop entry the program is installed with, without ".desktop".
int RunProgram(const char* programPath, const char* language, const char* desktopEntry,
               const std::function<void()>& mainBlock);
// The main block under the layer's error handling, on the application object already made.
int RunMainBlock(const std::function<void()>& mainBlock);

