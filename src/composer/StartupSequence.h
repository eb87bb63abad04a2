#pragma once

#include "common/Edition.h"
#include "common/NotedPlaces.h"
#include "common/ProgramIdentity.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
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
    // The sweep of the places killed runs noted, started once the main
    // window is shown (with these settings and the temporary folder).
    SweepSettings sweepSettings;
    std::shared_ptr<PlaceSweep> sweep;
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

// What killed runs left that must be put right before anything looks at the
// shows: an interrupted restore of the shows roots is finished
// (FinishInterruptedRestores). Returns the folders of files it could not put
// back, which the start tells of once the main window is there. The places
// killed runs noted are cleared later (StartMainForm).
QStringList FinishInterruptedWork();

// Calls SetProgramIdentity of the main window when it exists and is not
// visible, which shows it; then starts the sweep of noted places.
void StartMainForm(StartupContext& context);

} // namespace vx
