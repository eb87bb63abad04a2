#include "composer/StartupSequence.h"

#include "common/Folders.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "common/NotedPlaces.h"
#include "composer/Application.h"
#include "composer/DocumentOpening.h"
#include "composer/ExportForm.h"
#include "composer/LanguageForm.h"
#include "composer/MainForm.h"
#include "composer/NewForm.h"
#include "composer/OpenForm.h"
#include "composer/StartupFiles.h"
#include "composer/TFbackup.h"
#include "platform/DesktopOpener.h"
#include "platform/EndSignal.h"
#include "platform/HourglassGuard.h"
#include "platform/WindowPos.h"
#include "show/Backup.h"
#include "show/ShowFolderNames.h"

#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <memory>

namespace vx {

namespace {

struct Registry {
    QHash<QByteArray, StartupFormFactory> factories;
    QHash<QByteArray, QPointer<QWidget>> forms;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// The forms that exist so far. A form's issue adds its line here.
void registerBuiltForms()
{
    RegisterStartupForm("MainForm", [](StartupContext& c) -> QWidget* {
        c.mainForm = new TMainForm(c);
        return c.mainForm;
    });
    // The show dialogs belong to the main window, which asks for them by name.
    RegisterStartupForm("OpenForm", [](StartupContext& c) -> QWidget* { return c.mainForm->OpenForm(); });
    RegisterStartupForm("NewForm", [](StartupContext& c) -> QWidget* { return c.mainForm->NewForm(); });
    RegisterStartupForm("ExportForm", [](StartupContext& c) -> QWidget* { return c.mainForm->ExportForm(); });
}

void makeForms(StartupContext& context, StartupGroup group)
{
    for (const StartupFormEntry& entry : StartupFormTable()) {
        if (entry.group != group) {
            continue;
        }
        const auto factory = registry().factories.constFind(entry.objectName);
        if (factory != registry().factories.constEnd()) {
            QWidget* form = (*factory)(context);
            if (form) {
                form->setObjectName(QString::fromLatin1(entry.objectName));
            }
            registry().forms.insert(entry.objectName, form);
        }
        if (entry.progressStep > 0 && context.splash) {
            context.splash->advance(entry.progressStep, entry.repaint);
        }
    }
}

// For the tests that start the built program under its different names: the
// state start-up settled, written to the file the variable names, then the
// program ends.
void writeStartupReport(const StartupContext& context, const QString& path)
{
    TIniFile report(path);
    const QString s = QStringLiteral("STARTUP");
    report.BeginUpdate();
    report.WriteString(s, QStringLiteral("ExeName"), context.identity.exeFileName);
    report.WriteBool(s, QStringLiteral("PhotoArchiveMode"), context.identity.photoArchiveMode);
    report.WriteString(s, QStringLiteral("DataFolder"), context.dataFolder);
    report.WriteString(s, QStringLiteral("Language"), CurrentLanguage());
    report.WriteString(s, QStringLiteral("ApplicationName"), QCoreApplication::applicationName());
    if (context.mainForm) {
        report.WriteString(s, QStringLiteral("ProductName"), context.mainForm->FProductName);
        report.WriteString(s, QStringLiteral("CompanyName"), context.mainForm->FCompanyName);
        report.WriteString(s, QStringLiteral("Version"), context.mainForm->FVersion);
        report.WriteString(s, QStringLiteral("WindowTitle"), context.mainForm->windowTitle());
        report.WriteBool(s, QStringLiteral("MainFormVisible"), context.mainForm->isVisible());
        report.WriteBool(
            s, QStringLiteral("LanguageMenuVisible"), context.mainForm->Language1->menuAction()->isVisible());
    }
    if (context.splash) {
        report.WriteInteger(s, QStringLiteral("SplashProgress"), context.splash->QProgressBar1->value());
        report.WriteBool(s, QStringLiteral("SplashVisible"), context.splash->isVisible());
    }
    report.EndUpdate();
}

} // namespace

QStringList FinishInterruptedWork()
{
    // Before anything looks at the shows: a restore cut off between its
    // renames may have left a shows root to put back.
    return FinishInterruptedRestores();
}

const std::vector<StartupFormEntry>& StartupFormTable()
{
    using G = StartupGroup;
    static const std::vector<StartupFormEntry> table = {
        { "VistaBugForm", G::BeforeSplash, 0, false },
        { "FEffectSelect", G::BeforeSplash, 0, false },
        { "DVDWizardForm", G::BeforeSplash, 0, false },
        { "BurnWizard", G::BeforeSplash, 0, false },
        { "OnlineUpdate", G::BeforeSplash, 0, false },
        { "MainForm", G::BeforeSplash, 0, false },
        { "Fbackup", G::BeforeSplash, 0, false },
        { "FTimeselect", G::BeforeSplash, 0, false },
        { "WerbungTamborix", G::BeforeSplash, 0, false },
        { "WebbroserForm", G::BeforeSplash, 0, false },
        { "FCredits", G::BeforeSplash, 0, false },
        { "FFormathelp", G::BeforeSplash, 0, false },
        { "QRBildMFormCard9x13", G::BeforeSplash, 0, false },
        { "OpenForm", G::WithSplash, 1, true },
        { "NewForm", G::WithSplash, 3, true },
        { "DVDForm", G::WithSplash, 0, false },
        { "WaveForm", G::WithSplash, 0, false },
        { "UVideoSelect", G::WithSplash, 5, true },
        { "TipForm", G::WithSplash, 2, true },
        { "HTMLForm", G::WithSplash, 2, true },
        { "CheckAudioForm", G::WithSplash, 1, true },
        { "ExportForm", G::WithSplash, 1, true },
        { "AnweisungForm", G::WithSplash, 6, true },
        { "MakeWizzard", G::WithSplash, 2, true },
        { "FVideoPreview", G::WithSplash, 1, true },
        { "FImport", G::WithSplash, 1, false },
        { "BildModulForm", G::AfterSplash, 0, false },
        { "BildModulVekEffects", G::AfterSplash, 0, false },
        { "LeadEffectsForm", G::AfterSplash, 0, false },
        { "SizeForm", G::AfterSplash, 0, false },
        { "SaveWizzard2", G::AfterSplash, 0, false },
        { "RotateForm", G::AfterSplash, 0, false },
        { "TextForm", G::AfterSplash, 0, false },
        { "SaveWizzard", G::AfterSplash, 0, false },
    };
    return table;
}

void RegisterStartupForm(const char* objectName, StartupFormFactory factory)
{
    registry().factories.insert(objectName, std::move(factory));
}

QWidget* StartupForm(const char* objectName)
{
    return registry().forms.value(objectName).data();
}

void StartMainForm(StartupContext& context)
{
    if (!context.mainForm || context.mainForm->isVisible()) {
        return;
    }
    context.mainForm->SetProgramIdentity(context.edition);
    // What killed runs left in the places they noted is cleared once the
    // window is there, on a thread of its own: a share gone away holds up
    // nothing the user waits for.
    SweepSettings settings = context.sweepSettings;
    settings.fixedPlaces.insert(settings.fixedPlaces.begin(), temporaryFoldersPlace());
    context.sweep = std::make_shared<PlaceSweep>(std::move(settings));
}

int RunStartup(int argc, char** argv)
{
    Application app(argc, argv);
    // SIGTERM (a logout) ends the program as its close does, once the main
    // window is there; before, nothing is open that a close would save.
    StartupContext context;
    const EndSignalWatch endWatch([&context] {
        if (context.mainForm) {
            context.mainForm->EndForSignal();
        } else {
            HardTerminate(0);
        }
    });
    registerBuiltForms();
    WatchDesktopOpening(&SayDocumentNotOpened);

    context.identity
        = ProgramIdentity::fromInvocation(argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString());
    SetCurrentProgram(context.identity);
    if (argc > 1) {
        context.commandLineFolder = QString::fromLocal8Bit(argv[1]);
    }
    context.programFolder = Folders::instance().programDir();

    // The splash first; it is not a window the application waits for.
    auto splash = std::make_unique<TLanguageForm>(context.identity.photoArchiveMode, context.programFolder);
    context.splash = splash.get();

    // Edition: data folder, language, version and the edition values.
    context.dataFolder = Folders::instance().appDataDir() + splash->FDataSubfolder;
    SeedDataFolder(context.dataFolder, context.programFolder);
    // Told once the language is known and the main window is there.
    const QStringList notPutBack = FinishInterruptedWork();
    setWindowPosFile(context.dataFolder + QStringLiteral("WindowPos.ini"));
    const StartupFiles files = ReadStartupFiles(context.dataFolder, context.programFolder);
    if (!files.ok) {
        // Without the language or the version the program cannot go on.
        return 1;
    }
    context.edition = ConfigureEdition(files.language, context.identity.photoArchiveMode,
        context.identity.partnerEdition, context.programFolder, files.version);

    makeForms(context, StartupGroup::BeforeSplash);
    {
        HourglassGuard hourglass;
        // The title is "Vilmorix" in every language, mode and edition. Not the
        // display name: Qt would append it to every window caption.
        QCoreApplication::setApplicationName(QStringLiteral("Vilmorix"));

        splash->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
        splash->setFixedSize(440, 150);
        splash->FSplashMode = true;
        splash->show();
        splash->advance(1);
        QCoreApplication::processEvents();

        makeForms(context, StartupGroup::WithSplash);

        splash->hide();
        splash->setWindowFlags(Qt::Tool);
        splash->setFixedHeight(298);
    }
    makeForms(context, StartupGroup::AfterSplash);

    const QString report = qEnvironmentVariable("VILMORIX_STARTUP_REPORT");
    QTimer::singleShot(0, [&context, report, notPutBack] {
        StartMainForm(context);
        if (report.isEmpty()) {
            TellNotPutBackFolders(notPutBack);
        } else {
            writeStartupReport(context, report);
            // The report run ends without waiting for anyone: no window at closing.
            if (context.mainForm) {
                context.mainForm->ShowAdvertisement = nullptr;
            }
            QCoreApplication::quit();
        }
    });
    const int code = app.exec();
    for (const QPointer<QWidget>& form : std::as_const(registry().forms)) {
        delete form.data();
    }
    registry().forms.clear();
    return code;
}

} // namespace vx
