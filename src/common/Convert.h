#pragma once

#include <QString>
#include <QStringList>

namespace vx {

// Replaces the Western European letters and signs, '"', '<' and '>' by HTML
// named entities. The ampersand is deliberately left alone (callers insert
// texts that may already hold entities), and so is the apostrophe: a caller
// that puts the result into a single-quoted attribute or a script string
// must escape those itself.
QString TextToHtmlEntities(const QString& text);

// Repairs German umlauts and the euro sign in a text whose UTF-8 bytes were
// read as Windows-1252 characters ("GrÃ¶ÃŸe" -> "Größe"). A euro sign
// becomes the word "Euro".
QString RepairUtf8Umlauts(const QString& text);

// A lower-case name without blanks, punctuation, accents or path characters,
// for thumbnails, video files and gallery pages: "Größe (1).JPG" ->
// "groesse_x1x_jpg". Different names can give the same result.
QString MakeFileNameSafe(const QString& text);

// Two host names whose addresses are refused: reserved example domains,
// which never receive mail.
QStringList defaultBlockedEmailDomains();

// A plausibility check of an e-mail address before it is offered to the mail
// program; it refuses some valid but unusual addresses (with '+' or an
// apostrophe). It is not a security check: the address must still be passed
// on as a single argument.
bool IsValidEmailAddress(
    const QString& address, const QStringList& blockedDomains = defaultBlockedEmailDomains());

} // namespace vx
