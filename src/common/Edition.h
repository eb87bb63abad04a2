#pragma once

#include <QString>

namespace vx {

// The edition values that start-up hands to the main window.
struct EditionValues {
    QString productName;
    QString version; // first line of ver.ini
    QString helpFolder; // "help_GR/" or "help_EN/", below the program folder
    QString resourcesFolder; // program folder + "recom_GR/" or "recom_EN/"
    QString webShortName;
    QString productPage;
    QString companyName;
    QString supportMail;
    QString splashPicture = QStringLiteral("m_splash.jpg");
    QString headerPicture = QStringLiteral("m_header.jpg");
    QString aboutPicture = QStringLiteral("m_about.jpg");
    QString wizardPicture = QStringLiteral("wizard.jpg");
    QString programPicture = QStringLiteral("m_program.png");
    QString helpFileName = QStringLiteral("help.html");
};

// The web addresses of the maker and of the partner firm. They are settings:
// EditionAddresses.ini in the program folder may replace each of them.
struct EditionAddresses {
    QString webShortName;
    QString productPage;
    QString supportMail;
};
EditionAddresses MakerAddresses(const QString& programFolder);
EditionAddresses PartnerAddresses(const QString& programFolder);

// Fills the edition values from the language, the product mode and the
// partner flag. A language outside the five leaves the table's values empty
// (the resources folder is then the program folder itself).
EditionValues ConfigureEdition(const QString& language, bool photoArchiveMode, bool partnerEdition,
    const QString& programFolder, const QString& version);

// The product name of the running edition. It is the program's name wherever
// a user reads one: the numbered texts' placeholder, the caption of a message
// box without a caption of its own, a window without a title of its own. The
// main window sets it from its edition values before any window is made;
// until then (and when cleared) it is the product of the running program's
// mode and edition (CurrentProgram) in the current language, so that the
// messages of the start already name the program that starts.
void SetProductName(const QString& productName);
QString ProductName();

// "Vilmorix/" or, in the photo-archive mode, "Kestrovian/": the product's
// folder below ORBANIX in the user's application data.
QString DataSubfolderName(bool photoArchiveMode);

} // namespace vx
