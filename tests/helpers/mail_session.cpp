// One run of the program that prepares a mail, as the print module does, and
// waits for the mail program to send it: the attachments of the pictures of
// the list lines are made, their paths printed one a line, then "ready". It
// ends normally (statics and all) once its standard input closes.
#include "printing/PrintSession.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: mail_session DATAFOLDER SHOWFOLDER LISTLINE...\n", stderr);
        return 2;
    }
    QGuiApplication app(argc, argv);
    vx::PrintSession session(QString::fromLocal8Bit(argv[1]));
    session.open(QString::fromLocal8Bit(argv[2]), QStringLiteral("Vilmorix"), 2);
    QStringList lines;
    for (int i = 3; i < argc; ++i) {
        lines << QString::fromLocal8Bit(argv[i]);
    }
    session.setPictures(lines);
    QString error;
    if (!session.prepareMail(session.jobList(), {}, &error)) {
        std::fprintf(stderr, "no mail: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    for (const QString& attachment : std::as_const(session.AttachmentListBox)) {
        std::puts(attachment.toLocal8Bit().constData());
    }
    std::puts("ready");
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) { }
    return 0;
}
