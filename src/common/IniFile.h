#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace vx {

// INI files with the semantics of the Windows profile functions, which the
// program's files and the players that read them expect:
//  - section and key names are matched without regard to case, first match wins;
//  - values are trimmed; there is no quoting and no escaping;
//  - the order of sections and keys and every unknown key are kept;
//  - a new key is appended at the end of its section, a new section at the end;
//  - keys are only removed when asked (DeleteKey, EraseSection).
// Files are read as UTF-8, or Windows-1252 when they are not valid UTF-8,
// with CRLF or LF line ends, and written as UTF-8 with LF.
// Every write reaches the disk before it returns, through a temporary file that
// replaces the old one, so a crash leaves either the old or the new content.
// A failed write throws FileError and leaves the file as it was.
class TIniFile {
public:
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    // Decimal, with an optional sign; "0x"/"$" hexadecimal as the platform read it.
    // Anything else gives the default.
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    // A number other than 0 is true; a value that is no number gives the default.
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
    // Reads '.' or ',' as the decimal separator; anything else gives the default.
    double ReadFloat(const QString& section, const QString& ident, double defaultValue) const;

    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, int value);
    // Written as "1" or "0".
    void WriteBool(const QString& section, const QString& ident, bool value);
    void WriteFloat(const QString& section, const QString& ident, double value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    QStringList ReadSections() const;
    // The keys of a section, in file order.
    QStringList ReadSection(const QString& section) const;
    // "key=value" lines of a section, in file order.
    QStringList ReadSectionValues(const QString& section) const;

    void DeleteKey(const QString& section, const QString& ident);
    void EraseSection(const QString& section);

    // Several writes as one replacement of the file: the writes between
    // BeginUpdate and EndUpdate are kept in memory and EndUpdate writes once.
    void BeginUpdate();
    void EndUpdate();

private:
    struct Entry {
        QString raw;   // the line as read, kept for comments and unknown lines
        QString key;   // empty for a line that is not key=value
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };

    void load() const;
    void save();
    Section* findSection(const QString& name) const;

    QString m_fileName;
    mutable std::vector<Section> m_sections;
    mutable QStringList m_preamble; // lines before the first section
    mutable bool m_loaded = false;
    mutable qint64 m_loadedSize = -1;
    mutable qint64 m_loadedMTime = -1;
    int m_updateDepth = 0;
    bool m_dirty = false;
};

} // namespace vx
