#pragma once

#include "common/Edition.h"
#include "common/ProgramIdentity.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace vx {

class TLanguageForm;
class TMainForm;

// Everything start-up settles before the main window takes over.
struct StartupContext {
    ProgramIdentity identity;
    QString programFolder;
    QString dataFolder;
    QString commandLineFolder; // optional first argument: a folder of pictures
    EditionValues edition;
    TLanguageForm* splash = nullptr;
    TMainForm* mainForm = nullptr;
};

// When a form is made during start-up and how far the splash advances after it.
enum class StartupGroup {
    BeforeSplash, // made before the splash is shown
    WithSplash, // made while the splash shows its progress
    AfterSplash, // the image editor and its dialogs, after the splash is hidden
};

struct StartupFormEntry {
    const char* objectName;
    StartupGroup group;
    int progressStep; // added to the splash's progress after the form is made
    bool repaint; // repaint the splash after the step
};

// The forms in the order start-up makes them. A form whose window does not
// exist yet is skipped, but its progress step still counts.
const std::vector<StartupFormEntry>& StartupFormTable();

using StartupFormFactory = std::function<QWidget*(StartupContext&)>;
// Registers how a form of the table is made; call before RunStartup.
void RegisterStartupForm(const char* objectName, StartupFormFactory factory);
// The form made for an object name, or nullptr.
QWidget* StartupForm(const char* objectName);

// The start-up: identity, data folder, language, version, edition values,
// the forms with the splash, then the hand-over to the main window.
// Returns the exit code of the run.
int RunStartup(int argc, char** argv);

// What killed runs left, put right at every start before anything else:
// an interrupted restore of the shows roots is finished, and the private
// work folders of killed backups and restores, the partial files of killed
// copies and the temporary folders of ended runs are removed (each only once
// its owner is gone). Returns the restore work folders kept for the user
// (FinishInterruptedRestores), which the start tells of once the main window
// is there.
QStringList FinishInterruptedWork(const QString& dataFolder);

// Calls SetProgramIdentity of the main window when it exists and is not visible.
void StartMainForm(StartupContext& context);

} // namespace vx
