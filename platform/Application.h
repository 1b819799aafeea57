#pragma once

#include "Component.h"
#include "Form.h"

#include <QString>
#include <memory>

class QApplication;

// The application object: owner of the windows, keeper of the main window and the message loop.
class TApplication : public TComponent {
public:
    // Starts Qt with the program's name alone: the program reads no command line, so none of Qt's
    // own options can reach it.
    explicit TApplication(const QString& programPath);
    ~TApplication() override;

    void Initialize() {}

    // Creates a window of class T from its layout into `reference`; the first one becomes the
    // main window. The window stays hidden until Run.
    template <class T>
    void CreateForm(T*& reference)
    {
        T* form = TForm::Create<T>(this);
        reference = form;
        if (!mainForm_)
            mainForm_ = form;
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

    void FormDestroyed(TForm* form);

private:
    std::unique_ptr<QApplication> qt_;
    TForm* mainForm_ = nullptr;
    QString title_;
    bool terminated_ = false;
};

// The one application object of the program.
extern TApplication* Application;

