#pragma once

#include "common/Edition.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QMenu;

namespace vx {

struct StartupContext;

// Ends the process at once with the given code, without the rest of the
// normal closing. Every settings write is already on disk when it returns
// (INI and list files are written through before their calls return).
[[noreturn]] void HardTerminate(int exitCode = 0);

// The program's working window. This is its start: it receives the edition
// values and carries the language menu; the wizard pages come with the show.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(StartupContext& context, QWidget* parent = nullptr);

    // Takes the edition values and shows the window.
    void SetProgramIdentity(const EditionValues& edition);

    // Edition values.
    QString FProductName;
    QString FVersion;
    QString FHelpFolder;
    QString FResourcesFolder;
    QString FWebShortName;
    QString FProductPage;
    QString FCompanyName;
    QString FSupportMail;
    QString FSplashPicture;
    QString FHeaderPicture;
    QString FAboutPicture;
    QString FWizardPicture;
    QString FProgramPicture;
    QString FHelpFileName;

    bool FKestrovianMode = false;
    QString FAppDataFolder;
    QString FCommandLineFolder;

    QMenu* Language1 = nullptr;

    // Asked before the language changes while a video is being made; false
    // keeps the current language. Set by the video export.
    std::function<bool()> ConfirmAbortVideo;
    // Saves or discards the open show before the program restarts. Set by the show store.
    std::function<void()> LeaveCurrentShow;

    // The common handler of the five language entries.
    void Deutsch1XClick(QAction* entry);

private:
    void createLanguageMenu(bool hidden);

    StartupContext& m_context;
};

} // namespace vx
