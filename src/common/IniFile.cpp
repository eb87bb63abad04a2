#include "common/IniFile.h"

#include "common/FileError.h"
#include "common/TextCodec.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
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

// File times come from a coarse clock, so a file changed twice within one tick
// (same size, same inode after a reuse) could look unchanged. A copy read from
// a file whose last change is older than this margin cannot be fooled: any
// later change gets a later time. Younger files are simply read again.
constexpr qint64 kRacyMarginNs = 2'000'000'000;

qint64 nowNs()
{
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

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

TIniFile::TIniFile(const QString& fileName)
    : m_fileName(fileName)
{
}

QString TIniFile::refresh() const
{
    if (!m_pending.empty()) {
        // The copy holds writes that are not in the file yet.
        return {};
    }
    if (m_loaded && m_stampTrusted && currentFileStamp(m_fileName) == m_stamp) {
        return {};
    }
    const qint64 readAt = nowNs();
    m_loaded = true;
    try {
        const FileSnapshot snapshot = readFileSnapshot(m_fileName);
        parse(snapshot.bytes);
        m_stamp = snapshot.stamp;
        m_stampTrusted = !snapshot.stamp.exists || snapshot.stamp.changedNs < readAt - kRacyMarginNs;
    } catch (const FileError& error) {
        parse({});
        m_stamp = {};
        m_stampTrusted = false;
        return error.reason();
    }
    return {};
}

void TIniFile::parse(const QByteArray& bytes) const
{
    m_preamble.clear();
    m_sections.clear();
    for (const QString& line : splitLines(decodeText(bytes))) {
        const QString trimmed = line.trimmed();
        const QString name = sectionNameOf(trimmed);
        if (!name.isNull()) {
            m_sections.push_back({ line, name, {} });
            continue;
        }
        if (m_sections.empty()) {
            m_preamble.append(line);
            continue;
        }
        Entry entry { line, {}, {} };
        const qsizetype equals = line.indexOf('=');
        if (!isComment(trimmed) && equals > 0) {
            entry.key = line.left(equals).trimmed();
            entry.value = line.mid(equals + 1).trimmed();
        }
        m_sections.back().entries.push_back(entry);
    }
}

QByteArray TIniFile::serialize() const
{
    QString text;
    for (const QString& line : m_preamble) {
        text += line + '\n';
    }
    for (const Section& section : m_sections) {
        text += section.header + '\n';
        for (const Entry& entry : section.entries) {
            text += entry.raw + '\n';
        }
    }
    return text.toUtf8();
}

const TIniFile::Section* TIniFile::findSection(const QString& name) const
{
    for (const Section& section : m_sections) {
        if (sameName(section.name, name)) {
            return &section;
        }
    }
    return nullptr;
}

const TIniFile::Entry* TIniFile::findEntry(const QString& section, const QString& ident) const
{
    if (const Section* found = findSection(section)) {
        for (const Entry& entry : found->entries) {
            if (!entry.key.isEmpty() && sameName(entry.key, ident)) {
                return &entry;
            }
        }
    }
    return nullptr;
}

bool TIniFile::apply(const Change& change)
{
    auto sectionIt = std::find_if(m_sections.begin(), m_sections.end(),
        [&](const Section& s) { return sameName(s.name, change.section); });
    switch (change.kind) {
    case ChangeKind::EraseSection: {
        const auto before = m_sections.size();
        std::erase_if(m_sections, [&](const Section& s) { return sameName(s.name, change.section); });
        return m_sections.size() != before;
    }
    case ChangeKind::DeleteKey: {
        if (sectionIt == m_sections.end()) {
            return false;
        }
        const auto erased = std::erase_if(sectionIt->entries,
            [&](const Entry& e) { return !e.key.isEmpty() && sameName(e.key, change.ident); });
        return erased > 0;
    }
    case ChangeKind::Write:
        break;
    }
    const QString value = oneLine(change.value);
    if (sectionIt == m_sections.end()) {
        m_sections.push_back({ '[' + change.section + ']', change.section, {} });
        sectionIt = std::prev(m_sections.end());
    }
    std::vector<Entry>& entries = sectionIt->entries;
    for (Entry& entry : entries) {
        if (!entry.key.isEmpty() && sameName(entry.key, change.ident)) {
            if (entry.value == value.trimmed()) {
                return false;
            }
            entry.raw = entry.key + '=' + value;
            entry.value = value.trimmed();
            return true;
        }
    }
    // After the section's last line of content, so that blank lines and a
    // comment that introduce the next section stay in front of it.
    auto insertAt = entries.begin();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QString trimmed = it->raw.trimmed();
        if (!trimmed.isEmpty() && !isComment(trimmed)) {
            insertAt = std::next(it);
        }
    }
    entries.insert(insertAt, Entry { change.ident + '=' + value, change.ident, value.trimmed() });
    return true;
}

void TIniFile::save()
{
    try {
        writeFileAtomically(m_fileName, serialize());
    } catch (...) {
        // The copy holds content that never reached the file.
        m_loaded = false;
        throw;
    }
    // The file is younger than the racy margin now; the next read looks again.
    m_stampTrusted = false;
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
    m_loaded = false;
    const QString unreadable = refresh();
    if (!unreadable.isEmpty()) {
        throw FileError(m_fileName, unreadable);
    }
    for (const Change& c : changes) {
        apply(c);
    }
    const QByteArray content = serialize();
    // The copy is ahead of the file until the caller has written it.
    m_loaded = false;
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
    m_loaded = false;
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
    for (const Section& section : m_sections) {
        if (!names.contains(section.name, Qt::CaseInsensitive)) {
            names.append(section.name);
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
    QStringList seen;
    if (const Section* found = findSection(section)) {
        // A repeated key is hidden behind its first occurrence, as for ReadString.
        for (const Entry& entry : found->entries) {
            if (!entry.key.isEmpty() && !seen.contains(entry.key, Qt::CaseInsensitive)) {
                seen.append(entry.key);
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
