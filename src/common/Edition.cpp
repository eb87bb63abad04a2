/*
 * Works out the names, folders and addresses that depend on language, product mode and partner
 * flag. ConfigureEdition collects them into one value set, taking the addresses from an ini file
 * with built-in fallbacks. Separately, the running product's name is held in one mutex-guarded
 * object that SetProductName writes and ProductName reads; while it is empty, the name is derived
 * from the current program and language by the same rule ConfigureEdition uses.
 */
#include "common/Edition.h"

#include "common/IniFile.h"
#include "common/Language.h"
#include "common/ProgramIdentity.h"

#include <mutex>

namespace vx {

namespace {

// Each key falls back on its own, so the ini file may replace a single address. The folder and
// file name are simply joined, so programFolder must end with a separator.
EditionAddresses readAddresses(
    const QString& programFolder, const QString& section, EditionAddresses fallback)
{
    const TIniFile file(programFolder + QStringLiteral("EditionAddresses.ini"));
    return { file.ReadString(section, QStringLiteral("WebShortName"), fallback.webShortName),
        file.ReadString(section, QStringLiteral("ProductPage"), fallback.productPage),
        file.ReadString(section, QStringLiteral("SupportMail"), fallback.supportMail) };
}

bool isKnownLanguage(const QString& language)
{
    return language == kGerman || language == kEnglish || language == kItalian || language == kSpain
        || language == kFrance;
}

// The product of a mode and edition in a language: the photo archive has one
// name in every language, the slide show is "Vilmorix" under German only.
QString productNameFor(const QString& language, bool photoArchiveMode, bool partnerEdition)
{
    // The partner flag changes the name in this mode only; the slide show's name depends on the
    // language alone.
    if (photoArchiveMode) {
        return partnerEdition ? QStringLiteral("UBRIN Kestrovix") : QStringLiteral("Kestrovix");
    }
    return language == kGerman ? QStringLiteral("Vilmorix") : QStringLiteral("Brindelix");
}

// The mutex guards the name; both accessors hold it while they touch the string.
struct RunningProduct {
    std::mutex mutex;
    QString name;
};

RunningProduct& runningProduct()
{
    static RunningProduct product;
    return product;
}

} // namespace

void SetProductName(const QString& productName)
{
    RunningProduct& product = runningProduct();
    const std::lock_guard lock(product.mutex);
    product.name = productName;
}

QString ProductName()
{
    {
        // The inner block releases the lock before the fallback below calls into other modules.
        // The name is returned as a copy, so the caller needs no lock.
        RunningProduct& product = runningProduct();
        const std::lock_guard lock(product.mutex);
        if (!product.name.isEmpty()) {
            return product.name;
        }
    }
    const ProgramIdentity& program = CurrentProgram();
    return productNameFor(CurrentLanguage(), program.photoArchiveMode, program.partnerEdition);
}

EditionAddresses MakerAddresses(const QString& programFolder)
{
    return readAddresses(programFolder, QStringLiteral("MAKER"),
        { QStringLiteral("orbanix.example"), QStringLiteral("https://orbanix.example/vilmorix"),
            QStringLiteral("support@orbanix.example") });
}

EditionAddresses PartnerAddresses(const QString& programFolder)
{
    return readAddresses(programFolder, QStringLiteral("PARTNER"),
        { QStringLiteral("ubrin.example"), QStringLiteral("https://ubrin.example/kestrovix"),
            QStringLiteral("support@ubrin.example") });
}

EditionValues ConfigureEdition(const QString& language, bool photoArchiveMode, bool partnerEdition,
    const QString& programFolder, const QString& version)
{
    EditionValues v;
    v.version = version;
    QString resources;
    if (isKnownLanguage(language)) {
        const bool german = language == kGerman;
        // The slide-show row first; the photo-archive row is laid over it.
        const EditionAddresses maker = MakerAddresses(programFolder);
        const EditionAddresses partner = PartnerAddresses(programFolder);
        // In the slide show the partner's addresses apply under German only; an English partner
        // edition gets the maker's.
        const EditionAddresses& slideAddresses = (german && partnerEdition) ? partner : maker;
        // Already takes the mode into account, so the photo-archive branch below does not set the
        // name again.
        v.productName = productNameFor(language, photoArchiveMode, partnerEdition);
        v.helpFolder = german ? QStringLiteral("help_GR/") : QStringLiteral("help_EN/");
        resources = german ? QStringLiteral("recom_GR/") : QStringLiteral("recom_EN/");
        v.companyName = (german && partnerEdition) ? QStringLiteral("UBRIN") : QStringLiteral("ORBANIX");
        v.webShortName = slideAddresses.webShortName;
        v.productPage = slideAddresses.productPage;
        v.supportMail = slideAddresses.supportMail;
        // Here the partner flag counts in every known language, and the help and resource folders
        // are always the German ones. With English and the partner flag set, the addresses
        // therefore change from the maker's to the partner's.
        if (photoArchiveMode) {
            const EditionAddresses& archiveAddresses = partnerEdition ? partner : maker;
            v.helpFolder = QStringLiteral("help_GR/");
            resources = QStringLiteral("recom_GR/");
            v.companyName = partnerEdition ? QStringLiteral("UBRIN Software") : QStringLiteral("ORBANIX");
            v.webShortName = archiveAddresses.webShortName;
            v.productPage = archiveAddresses.productPage;
            v.supportMail = archiveAddresses.supportMail;
        }
    }
    v.resourcesFolder = programFolder + resources;
    return v;
}

// Depends on the mode alone, so a change of language or partner flag leads to the same data
// folder.
QString DataSubfolderName(bool photoArchiveMode)
{
    return photoArchiveMode ? QStringLiteral("Kestrovian/") : QStringLiteral("Vilmorix/");
}

} // namespace vx
