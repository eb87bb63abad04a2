/*
 * Keeps one process-wide table of numbered texts, grouped by section, beside the identifier of the
 * current language. Loading refills the table from an INI file, merging adds only numbers it still
 * lacks, and a lookup reads the section named by the current language. Language and texts are set
 * independently, in either order, but a lookup needs both.
 */
#include "common/Language.h"

#include "common/Edition.h"
#include "common/IniFile.h"
#include "common/LanguageLiterals.h"

#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace vx {

namespace {

struct TextTable {
    std::mutex mutex;
    QString language;
    // section (upper case) -> number -> text
    QHash<QString, QHash<int, QString>> texts;
};

TextTable& table()
{
    static TextTable t;
    return t;
}

const QString kPlaceholder = QStringLiteral("$PRG_NAME$");

} // namespace

const QString& CurrentLanguage()
{
    return table().language;
}

void SetCurrentLanguage(const QString& languageId)
{
    table().language = languageId;
}

bool IsGerman()
{
    return CurrentLanguage() == kGerman;
}

namespace {

// Adds every numbered text of the file that the table does not hold yet.
void mergeLanguageFile(TextTable& t, const QString& path)
{
    // The table never changes during a run, so it is read into memory once;
    // texts are looked up often (every caption, every message).
    const TIniFile file(path);
    for (const QString& section : file.ReadSections()) {
        // Upper case here matches the toUpper() in LangText, so the letter case of a section name
        // in the file does not matter.
        QHash<int, QString>& target = t.texts[section.toUpper()];
        for (const QString& line : file.ReadSectionValues(section)) {
            // Only the first '=' splits the line, so "100001=a=b" gives number 100001 and text
            // "a=b".
            const qsizetype equals = line.indexOf('=');
            bool ok = false;
            const int number = line.left(equals).trimmed().toInt(&ok);
            // Keys that are no integer are skipped. The first text for a number wins, which lets a
            // merge fill gaps without replacing loaded texts.
            if (ok && !target.contains(number)) {
                target.insert(number, line.mid(equals + 1));
            }
        }
    }
}

} // namespace

bool LoadLanguageFile(const QString& path)
{
    TextTable& t = table();
    std::lock_guard lock(t.mutex);
    t.texts.clear();
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    mergeLanguageFile(t, path);
    return true;
}

bool AddMissingLanguageTexts(const QString& path)
{
    TextTable& t = table();
    std::lock_guard lock(t.mutex);
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    mergeLanguageFile(t, path);
    return true;
}

QString LangText(int number)
{
    TextTable& t = table();
    QString value;
    {
        // The text is copied out under the lock; the placeholder is replaced in that copy, so the
        // table keeps it.
        std::lock_guard lock(t.mutex);
        const auto section = t.texts.constFind(t.language.toUpper());
        if (section == t.texts.constEnd()) {
            return {};
        }
        value = section->value(number);
    }
    const qsizetype at = value.indexOf(kPlaceholder, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        value.replace(at, kPlaceholder.size(), ProductName());
    }
    return value;
}

void WritePlayerLanguageFile(const QString& showsRoot, bool photoArchiveMode)
{
    // The name is appended without a separator, so showsRoot must end with one.
    TIniFile file(showsRoot + QStringLiteral("Language.ini"));
    const QString section = QStringLiteral("PLAYER");
    // Groups the eight writes into one file replacement; an exception before EndUpdate leaves the
    // file untouched.
    file.BeginUpdate();
    file.WriteString(section, QStringLiteral("Language"), CurrentLanguage());
    for (int number = 100001; number <= 100006; ++number) {
        file.WriteString(section, QString::number(number), LangText(number));
    }
    file.WriteString(section, QStringLiteral("FIsKeVi"),
        photoArchiveMode ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    file.EndUpdate();
}

int LanguageNumber()
{
    return languageNumber(CurrentLanguage());
}

} // namespace vx
