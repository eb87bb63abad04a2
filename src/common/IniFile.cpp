#include "common/IniFile.h"

#include "common/FileError.h"
#include "common/TextCodec.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include <time.h>

namespace vx {

namespace {

// One lock for every INI file of the process: a write reads, changes and
// replaces the file as one step, so two objects on the same file (or two
// threads) never lose each other's keys.
std::mutex& iniMutex()
{
    static std::mutex mutex;
    return mutex;
}

// File times come from the kernel's coarse clock, so a file changed twice
// within one tick (same size, same inode after a reuse) could look unchanged.
// A copy read from a file whose last change is older than a margin cannot be
// fooled: any later change gets a later time. Files on file systems that keep
// whole seconds only (every time without a nanosecond part) need a margin of
// two seconds; others one of a few clock ticks. Younger files are read again
// at each lookup, but parsed again only when their bytes differ.
constexpr qint64 kCoarseMarginNs = 2'000'000'000;
constexpr qint64 kMinFineMarginNs = 20'000'000;

qint64 nowNs()
{
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

qint64 fineMarginNs()
{
    static const qint64 margin = [] {
        timespec resolution {};
        if (::clock_getres(CLOCK_REALTIME_COARSE, &resolution) != 0) {
            return kCoarseMarginNs;
        }
        const qint64 tick = qint64(resolution.tv_sec) * 1'000'000'000 + resolution.tv_nsec;
        return std::max(4 * tick, kMinFineMarginNs);
    }();
    return margin;
}

bool stampIsTrustworthy(const FileStamp& stamp, qint64 readAt)
{
    if (!stamp.exists) {
        return true;
    }
    const bool wholeSeconds = stamp.modifiedNs % 1'000'000'000 == 0 && stamp.changedNs % 1'000'000'000 == 0;
    return stamp.changedNs < readAt - (wholeSeconds ? kCoarseMarginNs : fineMarginNs());
}

// The key under which names are hashed: names that differ only in case
// (as QString::compare without case sees them) get the same key.
QString foldedName(const QString& name)
{
    return name.toCaseFolded();
}

// Records where a name occurs first; later occurrences stay hidden.
void keepFirst(QHash<QString, std::size_t>& index, const QString& key, std::size_t at)
{
    if (!index.contains(key)) {
        index.insert(key, at);
    }
}

std::atomic<quint64> parseCounter { 0 };

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isComment(const QString& trimmed)
{
    return trimmed.startsWith(';');
}

// The section name of a "[name]" line, or a null string for any other line.
QString sectionNameOf(const QString& trimmed)
{
    if (!trimmed.startsWith('[')) {
        return {};
    }
    const qsizetype close = trimmed.indexOf(']');
    if (close < 0) {
        return {};
    }
    const QString name = trimmed.mid(1, close - 1).trimmed();
    return name.isNull() ? QStringLiteral("") : name;
}

// A value written with a line break would start a new line in the file and
// could forge keys or sections; it is kept on one line.
QString oneLine(QString value)
{
    value.replace('\r', ' ').replace('\n', ' ');
    return value;
}

int hexDigit(QChar c)
{
    if (c >= '0' && c <= '9') {
        return c.unicode() - '0';
    }
    const char16_t lower = c.toLower().unicode();
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Integer text as the Delphi runtime's StrToIntDef reads it: optional sign,
// then decimal digits, or hexadecimal after "$" or "0x"; hexadecimal fills
// all 32 bits ("$FFFFFFFF" is -1), decimal must stay within the range.
bool parseInteger(const QString& text, int& result)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size()) {
        return false;
    }
    const quint64 limit = base == 16 ? 0xFFFFFFFFull : negative ? 2147483648ull : 2147483647ull;
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = base == 16 ? hexDigit(text[i])
                                     : (text[i] >= '0' && text[i] <= '9' ? text[i].unicode() - '0' : -1);
        if (digit < 0) {
            return false;
        }
        magnitude = magnitude * quint64(base) + quint64(digit);
        if (magnitude > limit) {
            return false;
        }
    }
    const auto bits = quint32(magnitude);
    result = int(negative ? 0u - bits : bits);
    return true;
}

} // namespace

// Parsed files by path, so that objects made for a lookup or two do not
// parse the same version of a file again. Entries are checked against the
// file like an object's own copy; the cache is emptied when it grows large.
QHash<QString, std::shared_ptr<TIniFile::Content>>& TIniFile::sharedContents()
{
    static QHash<QString, std::shared_ptr<TIniFile::Content>> contents;
    return contents;
}

void TIniFile::share(const QString& fileName, const std::shared_ptr<TIniFile::Content>& content)
{
    auto& contents = sharedContents();
    constexpr qsizetype kMaxSharedContents = 64;
    if (contents.size() >= kMaxSharedContents && !contents.contains(fileName)) {
        contents.clear();
    }
    contents.insert(fileName, content);
}

TIniFile::TIniFile(const QString& fileName)
    : m_fileName(fileName)
{
}

quint64 TIniFile::ParseCount()
{
    return parseCounter.load();
}

QString TIniFile::refresh() const
{
    if (!m_pending.empty()) {
        // The copy holds writes that are not in the file yet.
        return {};
    }
    const bool usable = m_content && !m_content->edited;
    const FileStamp now = currentFileStamp(m_fileName);
    if (usable && m_content->trusted && now == m_content->stamp) {
        return {};
    }
    const auto shared = sharedContents().constFind(m_fileName);
    if (shared != sharedContents().constEnd() && (*shared)->trusted && (*shared)->stamp == now) {
        m_content = *shared;
        return {};
    }
    const qint64 readAt = nowNs();
    FileSnapshot snapshot;
    try {
        snapshot = readFileSnapshot(m_fileName);
    } catch (const FileError& error) {
        m_content = parse({});
        m_content->stamp = {};
        m_content->trusted = false;
        m_content->edited = true; // describes no version of the file
        return error.reason();
    }
    std::shared_ptr<Content> content;
    if (usable && m_content->bytes == snapshot.bytes) {
        content = m_content;
    } else if (shared != sharedContents().constEnd() && !(*shared)->edited
        && (*shared)->bytes == snapshot.bytes) {
        content = *shared;
    } else {
        content = parse(snapshot.bytes);
    }
    // The same bytes are the same parse; only what is known about the file's
    // version changes, for every holder alike.
    content->bytes = snapshot.bytes;
    content->stamp = snapshot.stamp;
    content->trusted = stampIsTrustworthy(snapshot.stamp, readAt);
    m_content = content;
    share(m_fileName, content);
    return {};
}

std::shared_ptr<TIniFile::Content> TIniFile::parse(const QByteArray& bytes)
{
    ++parseCounter;
    auto content = std::make_shared<Content>();
    content->bytes = bytes;
    for (const QString& line : splitLines(decodeText(bytes))) {
        const QString trimmed = line.trimmed();
        const QString name = sectionNameOf(trimmed);
        if (!name.isNull()) {
            content->sections.push_back({ line, name, {}, {} });
            continue;
        }
        if (content->sections.empty()) {
            content->preamble.append(line);
            continue;
        }
        Entry entry { line, {}, {} };
        const qsizetype equals = line.indexOf('=');
        if (!isComment(trimmed) && equals > 0) {
            entry.key = line.left(equals).trimmed();
            entry.value = line.mid(equals + 1).trimmed();
        }
        content->sections.back().entries.push_back(std::move(entry));
    }
    for (Section& section : content->sections) {
        indexKeys(section);
    }
    indexSections(*content);
    return content;
}

void TIniFile::indexKeys(Section& section)
{
    section.keys.clear();
    section.keys.reserve(qsizetype(section.entries.size()));
    for (std::size_t i = 0; i < section.entries.size(); ++i) {
        if (!section.entries[i].key.isEmpty()) {
            keepFirst(section.keys, foldedName(section.entries[i].key), i);
        }
    }
}

void TIniFile::indexSections(Content& content)
{
    content.sectionIndex.clear();
    for (std::size_t i = 0; i < content.sections.size(); ++i) {
        keepFirst(content.sectionIndex, foldedName(content.sections[i].name), i);
    }
}

QByteArray TIniFile::serialize() const
{
    QString text;
    for (const QString& line : m_content->preamble) {
        text += line + '\n';
    }
    for (const Section& section : m_content->sections) {
        text += section.header + '\n';
        for (const Entry& entry : section.entries) {
            text += entry.raw + '\n';
        }
    }
    return text.toUtf8();
}

const TIniFile::Section* TIniFile::findSection(const QString& name) const
{
    const auto found = m_content->sectionIndex.constFind(foldedName(name));
    return found == m_content->sectionIndex.constEnd() ? nullptr : &m_content->sections[*found];
}

const TIniFile::Entry* TIniFile::findEntry(const QString& section, const QString& ident) const
{
    if (const Section* found = findSection(section)) {
        const auto entry = found->keys.constFind(foldedName(ident));
        if (entry != found->keys.constEnd()) {
            return &found->entries[*entry];
        }
    }
    return nullptr;
}

TIniFile::Content& TIniFile::editable()
{
    if (m_content.use_count() > 1) {
        m_content = std::make_shared<Content>(*m_content);
    }
    m_content->edited = true;
    return *m_content;
}

bool TIniFile::apply(const Change& change)
{
    const Section* existing = findSection(change.section);
    switch (change.kind) {
    case ChangeKind::EraseSection: {
        if (!existing) {
            return false;
        }
        Content& content = editable();
        std::erase_if(content.sections, [&](const Section& s) { return sameName(s.name, change.section); });
        indexSections(content);
        return true;
    }
    case ChangeKind::DeleteKey: {
        if (!existing || !existing->keys.contains(foldedName(change.ident))) {
            return false;
        }
        const auto at = std::size_t(existing - m_content->sections.data());
        Section& section = editable().sections[at];
        std::erase_if(section.entries,
            [&](const Entry& e) { return !e.key.isEmpty() && sameName(e.key, change.ident); });
        indexKeys(section);
        return true;
    }
    case ChangeKind::Write:
        break;
    }
    const QString value = oneLine(change.value);
    if (const Entry* entry = findEntry(change.section, change.ident);
        entry && entry->value == value.trimmed()) {
        return false;
    }
    const std::size_t sectionAt
        = existing ? std::size_t(existing - m_content->sections.data()) : m_content->sections.size();
    Content& content = editable();
    if (sectionAt == content.sections.size()) {
        content.sections.push_back({ '[' + change.section + ']', change.section, {}, {} });
        keepFirst(content.sectionIndex, foldedName(change.section), sectionAt);
    }
    Section& section = content.sections[sectionAt];
    std::vector<Entry>& entries = section.entries;
    const QString folded = foldedName(change.ident);
    if (const auto found = section.keys.constFind(folded); found != section.keys.constEnd()) {
        Entry& entry = entries[*found];
        entry.raw = entry.key + '=' + value;
        entry.value = value.trimmed();
        return true;
    }
    // After the section's last line of content, so that blank lines and a
    // comment that introduce the next section stay in front of it.
    std::size_t insertAt = entries.size();
    while (insertAt > 0) {
        const QString trimmed = entries[insertAt - 1].raw.trimmed();
        if (!trimmed.isEmpty() && !isComment(trimmed)) {
            break;
        }
        --insertAt;
    }
    entries.insert(entries.begin() + std::ptrdiff_t(insertAt),
        Entry { change.ident + '=' + value, change.ident, value.trimmed() });
    if (insertAt + 1 == entries.size()) {
        section.keys.insert(folded, insertAt);
    } else {
        indexKeys(section);
    }
    return true;
}

void TIniFile::save()
{
    const QByteArray bytes = serialize();
    try {
        writeFileAtomically(m_fileName, bytes);
    } catch (...) {
        // The copy holds content that never reached the file.
        m_content.reset();
        throw;
    }
    // The copy is the file now; the file is young, so the next read compares
    // its bytes once more.
    m_content->bytes = bytes;
    m_content->stamp = currentFileStamp(m_fileName);
    m_content->trusted = false;
    m_content->edited = false;
    share(m_fileName, m_content);
}

void TIniFile::change(const Change& change)
{
    Q_ASSERT(!change.section.isEmpty());
    Q_ASSERT(change.kind == ChangeKind::EraseSection || !change.ident.isEmpty());
    std::lock_guard lock(iniMutex());
    if (m_updateDepth > 0) {
        if (m_pending.empty()) {
            refresh();
        }
        apply(change);
        m_pending.push_back(change);
        return;
    }
    // Writing over a file that exists but could not be read would throw its
    // content away.
    const QString unreadable = refresh();
    if (!unreadable.isEmpty()) {
        throw FileError(m_fileName, unreadable);
    }
    if (apply(change)) {
        save();
    }
}

void TIniFile::BeginUpdate()
{
    std::lock_guard lock(iniMutex());
    ++m_updateDepth;
}

QByteArray TIniFile::EndUpdateAsContent()
{
    std::lock_guard lock(iniMutex());
    if (m_updateDepth > 0) {
        --m_updateDepth;
    }
    const std::vector<Change> changes = std::move(m_pending);
    m_pending.clear();
    m_content.reset();
    const QString unreadable = refresh();
    if (!unreadable.isEmpty()) {
        throw FileError(m_fileName, unreadable);
    }
    for (const Change& c : changes) {
        apply(c);
    }
    const QByteArray content = serialize();
    // The copy is ahead of the file until the caller has written it.
    m_content.reset();
    return content;
}

void TIniFile::EndUpdate()
{
    std::lock_guard lock(iniMutex());
    if (m_updateDepth == 0 || --m_updateDepth > 0 || m_pending.empty()) {
        return;
    }
    const std::vector<Change> changes = std::move(m_pending);
    m_pending.clear();
    // Apply the batch to the file as it is now, not as it was when the batch
    // began, so that keys another writer added meanwhile are kept.
    const QString unreadable = refresh();
    if (!unreadable.isEmpty()) {
        throw FileError(m_fileName, unreadable);
    }
    bool changed = false;
    for (const Change& c : changes) {
        changed = apply(c) || changed;
    }
    if (changed) {
        save();
    }
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    std::lock_guard lock(iniMutex());
    refresh();
    const Entry* entry = findEntry(section, ident);
    return entry ? entry->value : defaultValue;
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    int value = 0;
    return parseInteger(ReadString(section, ident, QString()), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& section, const QString& ident, double defaultValue) const
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    QString text = ReadString(section, ident, QString());
    if (!number.match(text).hasMatch()) {
        return defaultValue;
    }
    text.replace(',', '.');
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(value) ? value : defaultValue;
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    change({ ChangeKind::Write, section, ident, value });
}

void TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    WriteString(section, ident, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool TIniFile::SectionExists(const QString& section) const
{
    std::lock_guard lock(iniMutex());
    refresh();
    return findSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    std::lock_guard lock(iniMutex());
    refresh();
    return findEntry(section, ident) != nullptr;
}

QStringList TIniFile::ReadSections() const
{
    std::lock_guard lock(iniMutex());
    refresh();
    QStringList names;
    const std::vector<Section>& sections = m_content->sections;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // A repeated section is hidden behind its first occurrence.
        if (m_content->sectionIndex.value(foldedName(sections[i].name)) == i) {
            names.append(sections[i].name);
        }
    }
    return names;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    for (const QString& line : ReadSectionValues(section)) {
        keys.append(line.left(line.indexOf('=')));
    }
    return keys;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    std::lock_guard lock(iniMutex());
    refresh();
    QStringList lines;
    if (const Section* found = findSection(section)) {
        // A repeated key is hidden behind its first occurrence, as for ReadString.
        for (std::size_t i = 0; i < found->entries.size(); ++i) {
            const Entry& entry = found->entries[i];
            if (!entry.key.isEmpty() && found->keys.value(foldedName(entry.key)) == i) {
                lines.append(entry.key + '=' + entry.value);
            }
        }
    }
    return lines;
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    change({ ChangeKind::DeleteKey, section, ident, {} });
}

void TIniFile::EraseSection(const QString& section)
{
    change({ ChangeKind::EraseSection, section, {}, {} });
}

} // namespace vx
