#pragma once

#include "common/AtomicFile.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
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
// A failed write throws FileError and leaves the file as it was; so does a
// write to a file that exists but cannot be read.
// A missing file reads as empty (every read gives its default); the first write
// creates it, but not its folder (a missing folder is a FileError).
// Reads always see the file as it is now, also when another object or another
// process changed it; a write changes the file as it is now, so keys other
// writers added are kept. Objects may be used from several threads.
// A version of a file (its size, inode and nanosecond times) is parsed once
// for every object of the process that reads it; names are looked up through
// hashes, so reading or writing many keys costs no more per key than a few.
// Keys hidden behind an earlier key of the same name, and sections behind an
// earlier section of the same name, are kept in the file but never read;
// DeleteKey removes every copy of the key in the section that is read,
// EraseSection every section of that name.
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

    // A line break in the value becomes a blank: it would start a new line.
    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, int value);
    // Written as "1" or "0".
    void WriteBool(const QString& section, const QString& ident, bool value);
    void WriteFloat(const QString& section, const QString& ident, double value);

    // True when the file has a "[section]" line, also one without keys.
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    QStringList ReadSections() const;
    // The keys of a section, in file order, each once.
    QStringList ReadSection(const QString& section) const;
    // "key=value" lines of a section, in file order, with the values ReadString gives.
    QStringList ReadSectionValues(const QString& section) const;

    void DeleteKey(const QString& section, const QString& ident);
    void EraseSection(const QString& section);

    // Every write waits for the disk; code that writes many keys at once
    // (a whole settings file, a key per picture) wraps them in an update.
    // Several writes as one replacement of the file: the writes between
    // BeginUpdate and EndUpdate are kept in memory (reads of this object see
    // them) and EndUpdate applies them to the file as it is then, in one write.
    // Calls nest; only the outermost EndUpdate writes. An object destroyed
    // before its EndUpdate writes nothing.
    void BeginUpdate();
    void EndUpdate();
    // Ends the outermost update like EndUpdate, but writes nothing: returns
    // the content the file would get, for a caller that replaces several
    // files together. Throws FileError when the file exists but cannot be read.
    QByteArray EndUpdateAsContent();

    // How many times this process parsed the text of an INI file; for tests
    // and benchmarks that check that lookups do not read the file again.
    static quint64 ParseCount();

private:
    struct Entry {
        QString raw; // the line as read (or as last written), without line end
        QString key; // empty for a line that is not key=value (comment, blank, unknown)
        QString value; // trimmed
    };
    struct Section {
        QString header; // the "[name]" line as read
        QString name;
        std::vector<Entry> entries;
        // Case-folded key -> index of its first entry.
        QHash<QString, std::size_t> keys;
    };
    // The file parsed once, shared by every object that reads the same
    // version of it; an object that changes it gets its own copy first.
    struct Content {
        QByteArray bytes; // what the file held when parsed (meaningless once edited)
        FileStamp stamp;
        bool trusted = false; // comparing stamps is enough to detect a change
        bool edited = false; // holds changes that are not in the file
        QStringList preamble; // lines before the first section
        std::vector<Section> sections;
        // Case-folded section name -> index of its first section.
        QHash<QString, std::size_t> sectionIndex;
    };
    enum class ChangeKind { Write, DeleteKey, EraseSection };
    struct Change {
        ChangeKind kind;
        QString section;
        QString ident;
        QString value;
    };

    // Brings the in-memory copy up to date with the file. Returns the reason
    // when the file exists but cannot be read (empty otherwise).
    QString refresh() const;
    static QHash<QString, std::shared_ptr<Content>>& sharedContents();
    static void share(const QString& fileName, const std::shared_ptr<Content>& content);
    static std::shared_ptr<Content> parse(const QByteArray& bytes);
    static void indexKeys(Section& section);
    static void indexSections(Content& content);
    QByteArray serialize() const;
    Content& editable();
    bool apply(const Change& change);
    void change(const Change& change);
    void save();
    const Section* findSection(const QString& name) const;
    const Entry* findEntry(const QString& section, const QString& ident) const;

    QString m_fileName;
    mutable std::shared_ptr<Content> m_content; // null until first read
    int m_updateDepth = 0;
    std::vector<Change> m_pending; // writes of the open update
};

} // namespace vx
