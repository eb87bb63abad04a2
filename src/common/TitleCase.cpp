#include "common/TitleCase.h"

namespace vx {

namespace {

bool startsWord(QChar previous)
{
    return QStringView(u"\r !,-.;?").contains(previous);
}

} // namespace

QString TitleCaseText(const QString& text)
{
    if (text.size() < 2) {
        return text;
    }
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const char16_t c = result[i].unicode();
        const bool upper = c >= u'A' && c <= u'Z';
        const bool lower = c >= u'a' && c <= u'z';
        if (!upper && !lower) {
            continue;
        }
        // A text that opens with a digit or a sign gets no capital before the
        // next separator.
        const bool wordStart = i == 0 || startsWord(result[i - 1]);
        if (wordStart && lower) {
            result[i] = QChar(c - u'a' + u'A');
        } else if (!wordStart && upper) {
            result[i] = QChar(c - u'A' + u'a');
        }
    }
    return result;
}

} // namespace vx
