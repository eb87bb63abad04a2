// What a user reads and sees of the installed content: every help page the
// windows open exists in every language and mode, the help pages are small,
// valid and self-contained, and every edition picture the windows show is
// installed.

#include "common/Edition.h"
#include "common/Folders.h"
#include "common/Language.h"
#include "common/ProgramIdentity.h"
#include "composer/AnweisungForm.h"
#include "composer/BurnWizard.h"
#include "composer/FormatHelpForm.h"
#include "composer/LanguageForm.h"
#include "composer/MainForm.h"
#include "composer/StartupFiles.h"
#include "composer/StartupSequence.h"
#include "composer/UVideoSelect.h"
#include "platform/Prompter.h"
#include "platform/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

namespace vx {
namespace {

const QStringList kLanguages { kGerman, kEnglish, kItalian, kSpain, kFrance };

// One combination of the switches that make() takes. The tests unpack it by position, so swapping
// the two bools here would exchange archive and partner without a compiler error.
struct Edition {
    QString language;
    bool archive;
    bool partner;
};

// Every language in both product modes, each by the maker and by the partner.
std::vector<Edition> everyEdition()
{
    // Five languages, two modes and two publishers make 20 entries, with partner changing fastest.
    std::vector<Edition> editions;
    for (const QString& language : kLanguages) {
        for (const bool archive : { false, true }) {
            for (const bool partner : { false, true }) {
                editions.push_back({ language, archive, partner });
            }
        }
    }
    return editions;
}

// Stands in for the desktop: QDesktopServices calls the slot by its name, which is why this is a
// QObject with Q_OBJECT and why the file ends by including its moc output.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QStringList paths;

public slots:
    void open(const QUrl& url) { paths << url.toLocalFile(); }
};

class EditionContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedLanguage = CurrentLanguage();
        m_savedCwd = QDir::currentPath();
        m_root = test::freshDir("edition-content");
        // Relative paths now lead into a folder made for this test; TearDown goes back to the
        // former one.
        QDir::setCurrent(m_root);
        // The pages and pictures under test are read from this installed folder, not from the
        // test's own.
        m_program = Folders::instance().programDir();
        ASSERT_TRUE(LoadLanguageFile(m_program + "Language.ini"));
        // From here on a file URL is recorded in m_opened instead of starting a browser.
        QDesktopServices::setUrlHandler("file", &m_opened, "open");
    }
    void TearDown() override
    {
        // m_opened is a member of the fixture, so the handler must be gone before the fixture is
        // destroyed.
        QDesktopServices::unsetUrlHandler("file");
        m_form.reset();
        QDir::setCurrent(m_savedCwd);
        SetCurrentLanguage(m_savedLanguage);
        LoadLanguageFile("/nonexistent/Language.ini");
    }

    // Builds the main window for one edition. The returned reference holds until the next make()
    // or TearDown, since each call destroys the former window.
    TMainForm& make(const QString& language, bool archive, bool partner)
    {
        // Comes first so that two main windows never exist at once: visibleTexts() reads every
        // widget of the application and would mix two editions. The old window is also gone before
        // m_context changes.
        m_form.reset();
        SetCurrentLanguage(language);
        // Only the mode shows in the program path. The partner flag goes to ConfigureEdition()
        // separately, so the same path serves both publishers.
        m_context.identity = ProgramIdentity::fromInvocation(archive ? "/opt/kestrovian" : "/opt/vilmorix");
        m_context.dataFolder = m_root + "data/";
        m_context.edition = ConfigureEdition(language, archive, partner, m_program, "1.0");
        m_form = std::make_unique<TMainForm>(m_context);
        // The hooks keep the test from stopping: ending the program and advertising do nothing,
        // and a dialog run through ExecModal counts as accepted at once, without an event loop
        // waiting for a user.
        m_form->Terminate = [](int) {};
        m_form->ShowAdvertisement = [](const QString&) {};
        m_form->ExecModal = [](QDialog*) { return int(QDialog::Accepted); };
        m_form->SetProgramIdentity(m_context.edition);
        return *m_form;
    }

    StartupContext m_context;
    std::unique_ptr<TMainForm> m_form;
    UrlRecorder m_opened;
    QString m_root;
    QString m_program;
    QString m_savedCwd;
    QString m_savedLanguage;
};

// The image editor's help folder (it follows the language, not the edition).
QString editorHelpFolder(const QString& language)
{
    // Only German has its own folder here; Italian, for example, gets help_EN/.
    return language == kGerman ? QStringLiteral("help_GR/") : QStringLiteral("help_EN/");
}

TEST_F(EditionContentTest, EveryHelpPageTheWindowsOpenIsInstalledInEveryLanguageAndMode)
{
    for (const auto& [language, archive, partner] : everyEdition()) {
        SCOPED_TRACE(language.toStdString() + (archive ? " photo archive" : " slide show")
            + (partner ? " partner" : ""));
        TMainForm& form = make(language, archive, partner);
        ScriptedPrompter prompter;
        // m_opened serves all passes, so without this the count checked below would grow from
        // edition to edition.
        m_opened.paths.clear();
        form.Hilfedatei1XClick(); // F1, the help menu and the dialogs' help buttons
        form.BurnWizard->OpenHelp();
        if (archive) {
            form.PZRHelp1Click(); // the image editor's help
        }
        EXPECT_EQ(prompter.messages(), QStringList());
        QStringList pages = m_opened.paths;
        // Two pages come from the main window and the burn wizard, and a third from the image
        // editor, which is asked only in archive mode. With the two added below, 4 or 5 paths are
        // looked up.
        ASSERT_EQ(pages.size(), archive ? 3 : 2);
        // How to burn, from the result window.
        pages << form.AnweisungForm->FBurnHelpFile;
        // The red-eye panel's link in the image editor.
        pages << m_program + editorHelpFolder(language) + "roteaugen.html";
        for (const QString& page : pages) {
            EXPECT_TRUE(QFileInfo(page).isFile()) << page.toStdString();
        }
    }
}

TEST_F(EditionContentTest, EveryEditionShowsItsInstalledPictures)
{
    for (const auto& [language, archive, partner] : everyEdition()) {
        SCOPED_TRACE(language.toStdString() + (archive ? " photo archive" : " slide show")
            + (partner ? " partner" : ""));
        TMainForm& form = make(language, archive, partner);
        // The start page and step 4 show the program picture, not the stand-in text.
        for (QLabel* label : { form.ProgrammBildImage, form.ProgrammBild2Image }) {
            EXPECT_FALSE(label->pixmap().isNull()) << label->objectName().toStdString();
            EXPECT_TRUE(label->text().isEmpty());
        }
        // The dialogs' side picture and the image editor's header.
        for (const QString& picture :
            { form.FResourcesFolder + form.FWizardPicture, form.FResourcesFolder + form.FHeaderPicture }) {
            // Decodes the picture instead of only looking for the file, so a damaged one fails as
            // well.
            EXPECT_FALSE(QImageReader(picture).read().isNull()) << picture.toStdString();
        }
        EXPECT_FALSE(QPixmap(form.BurnWizard->FSidePicture).isNull());

        TLanguageForm splash(archive, m_program);
        splash.FSplashMode = true;
        // The splash must really be shown, because isVisible() below is false for the children of
        // a hidden window.
        splash.show();
        int shown = 0;
        for (QLabel* label : { splash.SplashPic, splash.SplashPicEN, splash.FotoImg }) {
            if (label->isVisible()) {
                ++shown;
                EXPECT_FALSE(label->pixmap().isNull()) << label->objectName().toStdString();
                EXPECT_TRUE(label->text().isEmpty());
            }
        }
        // The three labels are alternatives: none would leave the splash empty, and two would show
        // at the same time.
        EXPECT_EQ(shown, 1);
        const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
        // The file name holds language and mode only, so pictures of the partner edition would
        // overwrite those of the maker.
        if (!shots.isEmpty() && !partner) {
            const QString name = language + (archive ? "-archive" : "-show");
            splash.resize(440, 150);
            // Lets the resize and the layout take effect before the picture is taken.
            QCoreApplication::processEvents();
            splash.grab().save(shots + "/splash-" + name + ".png");
            form.BurnWizard->show();
            QCoreApplication::processEvents();
            form.BurnWizard->grab().save(shots + "/burnwizard-" + name + ".png");
            form.BurnWizard->hide();
            form.resize(1280, 860);
            form.grab().save(shots + "/start-" + name + ".png");
        }
        splash.hide();
    }
}

// Every caption, hint, list entry and window title of the main window and the
// windows it made, as the user reads them.
QStringList visibleTexts()
{
    QStringList texts;
    // Hidden widgets count too, so a window need only exist, not be open, for its texts to be
    // read.
    for (QWidget* widget : QApplication::allWidgets()) {
        texts << widget->windowTitle() << widget->toolTip();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            texts << button->text();
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts << label->text();
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            texts << box->title();
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i) {
                texts << combo->itemText(i);
            }
        }
        // An action that sits in several widgets is listed more than once, which does no harm to
        // tests that only search the texts.
        for (QAction* action : widget->actions()) {
            texts << action->text() << action->toolTip();
        }
    }
    // A null QString equals an empty one, so this drops every empty text.
    texts.removeAll(QString());
    return texts;
}

TEST_F(EditionContentTest, CaptionsHaveNoTyposOrDoubledBlanks)
{
    // Needs something other than a blank on both sides: "Save  as" is caught, while blanks at the
    // start or end of a text are not.
    static const QRegularExpression doubledBlank(QStringLiteral("\\S  +\\S"));
    // Searched as a part of each text in all five languages, with case respected. A new entry must
    // therefore not occur inside a correct word of any of them; "Ballon", for one, does not match
    // "Balloon".
    const QStringList misspellings { "Ballon", "cappable", "Doubleclick", "some Handys", "like handy", "zB ",
        "Eigenen Bilder", "Die Video", "Sehr Hoch", "Anzeige Zeit", "correct online", "videofile", "pour für",
        "CRROM", "Segridad", "deVv" };
    for (const QString& language : kLanguages) {
        for (const bool archive : { false, true }) {
            SCOPED_TRACE(language.toStdString() + (archive ? " photo archive" : " slide show"));
            TMainForm& form = make(language, archive, false);
            // Called as if the window were being opened, so its texts are read in the state a user
            // would see.
            form.UVideoSelect->FormShow();
            form.FFormathelp->FormShow();
            for (const QString& text : visibleTexts()) {
                EXPECT_FALSE(doubledBlank.match(text).hasMatch()) << text.toStdString();
                for (const QString& wrong : misspellings) {
                    EXPECT_FALSE(text.contains(wrong)) << text.toStdString();
                }
            }
        }
    }
}

// The product names of the editions. A window of one edition names no other:
// the names its own product name holds are its own ("UBRIN Kestrovix").
QStringList otherProductNames(const QString& productName)
{
    // For "UBRIN Kestrovix" this gives Vilmorix and Brindelix; for "Vilmorix" it gives Brindelix
    // and Kestrovix.
    QStringList others;
    for (const QString& name :
        { QStringLiteral("Vilmorix"), QStringLiteral("Brindelix"), QStringLiteral("Kestrovix") }) {
        if (!productName.contains(name)) {
            others << name;
        }
    }
    return others;
}

// Answers folder choices from its list and shows every message the way the
// program does, in a real message box, which it reads and closes at once.
class RealMessageBoxes final : public Prompter {
public:
    struct Box {
        QString title;
        QString text;
    };
    QStringList folders;
    std::vector<Box> boxes;

    // Installing nothing returns the prompter in force so far and leaves current() to yield the
    // program's own one, which m_real keeps. Only then does this object take its place. Otherwise
    // m_real could refer to a scripted prompter, and no real box would appear.
    RealMessageBoxes()
        : m_previous(Prompter::install(nullptr))
        , m_real(Prompter::current())
    {
        Prompter::install(this);
    }
    // Puts the former prompter back, so objects of this kind must end in the reverse order of
    // their creation.
    ~RealMessageBoxes() override { Prompter::install(m_previous); }

    void showMessage(const QString& text) override
    {
        // Has to come before the call, which does not return until the box is closed.
        readAndCloseTheBox();
        m_real.showMessage(text);
    }
    PromptButton messageBox(
        const QString& text, const QString& caption, unsigned buttons, PromptIcon icon) override
    {
        readAndCloseTheBox();
        return m_real.messageBox(text, caption, buttons, icon);
    }
    QString chooseFolder(const QString&, const QString&, bool, bool) override
    {
        // Each folder is used once. When the list is empty the answer is an empty path.
        return folders.isEmpty() ? QString() : folders.takeFirst();
    }
    QStringList chooseFilesToOpen(const QString&, const QString&, const QString&, bool) override
    {
        return {};
    }
    QString chooseFileToSave(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&, const QString&) override { return std::nullopt; }

private:
    // Once the box is up (its own event loop runs the timer): read it, close it.
    void readAndCloseTheBox()
    {
        // The timer fires on every turn of the event loop until the active modal widget is a
        // message box; a single shot could come before the box is up. Title and text are copied
        // before reject() closes it. The timer is removed with deleteLater() because this runs
        // inside its own signal.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back({ box->windowTitle(), box->text() });
                timer->stop();
                timer->deleteLater();
                box->reject();
            }
        });
        timer->start(0);
    }

    // Members are initialised in the order of their declaration, and m_real depends on the
    // install(nullptr) made for m_previous, so these two lines must keep their order.
    Prompter* m_previous;
    Prompter& m_real;
};

TEST_F(EditionContentTest, EveryWindowAndMessageBoxNamesOnlyTheRunningEdition)
{
    // As at start-up: the application's name, which Qt shows for a window
    // without a title of its own.
    const QString savedName = QCoreApplication::applicationName();
    // The same name for all editions: a Kestrovix window without a title would thus show
    // "Vilmorix", one of the names forbidden to it. The guard below restores the old name even
    // when an ASSERT leaves the test early.
    QCoreApplication::setApplicationName(QStringLiteral("Vilmorix"));
    const auto restoreName = qScopeGuard([&] { QCoreApplication::setApplicationName(savedName); });
    for (const auto& [language, archive, partner] : everyEdition()) {
        SCOPED_TRACE(language.toStdString() + (archive ? " photo archive" : " slide show")
            + (partner ? " partner" : ""));
        TMainForm& form = make(language, archive, partner);
        const QString product = form.FProductName;
        const QStringList others = otherProductNames(product);
        // The windows made when they are first needed.
        form.OpenForm();
        form.NewForm();
        form.ExportForm();
        form.Fbackup();
        form.FImport();

        QStringList texts = visibleTexts();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) {
                continue; // menus and lists that drop down carry no title
            }
            // Takes the title a user would see, with Qt's fallback, so the search for foreign
            // names covers that too. The check below still demands a title of the window's own.
            const QString title = window->windowTitle().isEmpty() ? QCoreApplication::applicationName()
                                                                  : window->windowTitle();
            texts << title;
            EXPECT_FALSE(window->windowTitle().isEmpty()) << window->objectName().toStdString();
        }
        EXPECT_EQ(form.windowTitle(), product);
        EXPECT_TRUE(texts.contains(LangText(534))) << "the About entry";
        EXPECT_TRUE(LangText(534).contains(product)) << LangText(534).toStdString();

        // A message with the program's name in its text, and a question, both without a
        // caption of their own.
        RealMessageBoxes prompter;
        // One folder for one choice: the first call ends in message 10003, which names the
        // program, and the second asks question 10007.
        prompter.folders = { form.model().folders.showsRoot };
        form.OrdnermitBildernffnen1Click(); // the shows root is no picture source
        form.BtnRemoveAllClick();
        // Both boxes are read by index below, so any other number has to end the test here.
        ASSERT_EQ(prompter.boxes.size(), 2U);
        EXPECT_EQ(prompter.boxes[0].text, LangText(10003));
        EXPECT_TRUE(prompter.boxes[0].text.contains(product)) << prompter.boxes[0].text.toStdString();
        EXPECT_EQ(prompter.boxes[1].text, LangText(10007));
        for (const RealMessageBoxes::Box& box : prompter.boxes) {
            // Neither message passes a caption, so the title must come from the running edition.
            EXPECT_EQ(box.title, product);
            texts << box.title << box.text;
        }

        // Runs last, when the list holds the texts of the windows and of both boxes.
        for (const QString& text : texts) {
            for (const QString& other : others) {
                EXPECT_FALSE(text.contains(other)) << text.toStdString();
            }
        }
    }
}

// A message of the start, before the main window exists (here: the version
// file is missing), already carries the name of the program that starts.
TEST_F(EditionContentTest, AMessageBeforeTheMainWindowNamesTheProgramThatStarts)
{
    // The current program is global state; the guard hands it back for later tests, also after a
    // failed ASSERT.
    const ProgramIdentity savedProgram = CurrentProgram();
    const auto restoreProgram = qScopeGuard([&] { SetCurrentProgram(savedProgram); });
    const struct {
        const char* exe;
        QString language;
    } cases[] = {
        { "/opt/kestrovian", kGerman },
        { "/opt/kestrovian", kEnglish },
        { "/opt/ubrinkestrovian", kFrance },
        { "/opt/vilmorix", kItalian },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.exe) + " " + c.language.toStdString());
        m_form.reset(); // no main window yet
        const ProgramIdentity program = ProgramIdentity::fromInvocation(c.exe);
        SetCurrentProgram(program);
        const QString data = test::freshDir("start message");
        // The folder gets the chosen language and the language texts but no version file, so
        // reading must fail at that point with exactly one message.
        test::writeRaw(data + "LanguageIsSet.ini", c.language.toUtf8() + "\n");
        ASSERT_TRUE(QFile::copy(m_program + "Language.ini", data + "Language.ini"));
        RealMessageBoxes prompter;
        EXPECT_FALSE(ReadStartupFiles(data, m_program).ok);
        ASSERT_EQ(prompter.boxes.size(), 1U);
        // The expected name is worked out from the same identity the start had. The version text
        // "1" does not matter, as only the product name is compared.
        EXPECT_EQ(prompter.boxes[0].title,
            ConfigureEdition(c.language, program.photoArchiveMode, program.partnerEdition, m_program, "1")
                .productName);
    }
}

TEST(HelpPages, AreSmallValidSelfContainedAndLinkTheirLanguages)
{
    const QString program = Folders::instance().programDir();
    const QStringList folders { "help_GR", "help_EN", "help_IT", "help_ES", "help_FR" };
    const QStringList pages { "help.html", "vcd.html", "fhelp.html", "roteaugen.html" };
    // Captures what stands between the double quotes of href or src; a link in single quotes would
    // go unnoticed.
    static const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    for (const QString& folder : folders) {
        // Each page is opened by name below, so a missing one fails there. The count also catches
        // a file that does not belong.
        EXPECT_EQ(QDir(program + folder).entryList(QDir::Files, QDir::Name).size(), pages.size())
            << folder.toStdString();
        for (const QString& page : pages) {
            const QString path = program + folder + "/" + page;
            SCOPED_TRACE(path.toStdString());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            EXPECT_LT(bytes.size(), 16 * 1024);
            QStringDecoder utf8(QStringDecoder::Utf8);
            // The decoder converts only when its result becomes a QString, so the type must be
            // spelled out here: with auto, hasError() would be asked before anything was decoded.
            const QString text = utf8(bytes);
            EXPECT_FALSE(utf8.hasError());
            EXPECT_TRUE(text.contains("<meta charset=\"utf-8\" />"));
            EXPECT_FALSE(text.contains("<script", Qt::CaseInsensitive));
            // Well-formed: every element closed, no unknown entity.
            QXmlStreamReader xml(bytes);
            QString title;
            // An error shows only once the parser gets there, so the page is read to its end.
            // atEnd() also turns true on an error, which keeps the loop from hanging.
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"title") {
                    title = xml.readElementText();
                }
            }
            EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " line " << xml.lineNumber();
            EXPECT_FALSE(title.trimmed().isEmpty());
            // Every link leads to an installed page; the page in each other language is one of them.
            QStringList targets;
            for (const QRegularExpressionMatch& m : reference.globalMatch(text)) {
                const QString target = m.captured(1);
                // A colon would mean a scheme such as http: or mailto:, so only relative links
                // pass.
                EXPECT_FALSE(target.contains(':')) << target.toStdString();
                // The link is taken as a file name as it stands, so one with a "#" part would
                // fail.
                EXPECT_TRUE(QFileInfo(program + folder + "/" + target).isFile()) << target.toStdString();
                // Makes the paths comparable: from help_GR, "../help_EN/vcd.html" becomes
                // "help_EN/vcd.html".
                targets << QDir::cleanPath(folder + "/" + target);
            }
            for (const QString& other : folders) {
                if (other != folder) {
                    // The link must lead to the same page in each of the other four languages, not
                    // just to their start page.
                    EXPECT_TRUE(targets.contains(other + "/" + page)) << other.toStdString();
                }
            }
        }
    }
}

} // namespace
} // namespace vx

#include "EditionContentTest.moc"
