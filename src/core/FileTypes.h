#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// A document type that the program reads.
struct FileType
{
    QString Name;
    QString Extensions; // ".ics"; several separated by ";"
    QString MacType;
    QString MacCreator;
    QString MimeType;
    bool Imported = false;
    QString ConformsTo;

    bool matches(const QString &path) const;
};

// The program's document types: the one type of calendar files.
namespace FileTypes {

// Registers ApplicationText; called once at start-up.
void _Initialize();

// The registered calendar file type, or null before _Initialize.
const FileType *ApplicationText();

// The names of the registered types, separated by ";".
QString All();

// The local files among `urls` whose type is one of the registered types named
// in `typeNames` (as All() gives them), in the order given.
QStringList filesOfTypes(const QString &typeNames, const QList<QUrl> &urls);

} // namespace FileTypes
