/*
 * Keeps the registry of document types the program reads. _Initialize creates the one calendar
 * type, owned by a file-local pointer, and lists it in pAllFileTypes. All and filesOfTypes walk
 * that list, and ApplicationText hands out the same object. A file's type is judged by the ending
 * of its name alone, never by its content.
 */
#include "FileTypes.h"

#include <memory>

namespace {

std::unique_ptr<FileType> applicationText;
QList<const FileType *> pAllFileTypes;

} // namespace

bool FileType::matches(const QString &path) const
{
    // Each ";"-separated extension is tried as a case-insensitive ending, so ".ics" takes
    // "Work.ICS".
    const QStringList extensions = Extensions.split(u';', Qt::SkipEmptyParts);
    for (const QString &extension : extensions) {
        if (path.endsWith(extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

namespace FileTypes {

void _Initialize()
{
    applicationText = std::make_unique<FileType>();
    applicationText->Name = QStringLiteral("application/text");
    applicationText->Extensions = QStringLiteral(".ics");
    applicationText->MacType = QStringLiteral("TEXT");
    applicationText->MacCreator = QString();
    applicationText->MimeType = QString();
    applicationText->Imported = true;
    applicationText->ConformsTo = QString();
    pAllFileTypes.append(applicationText.get());
}

const FileType *ApplicationText()
{
    return applicationText.get();
}

QString All()
{
    QStringList names;
    for (const FileType *type : std::as_const(pAllFileTypes))
        names.append(type->Name);
    return names.join(u';');
}

QStringList filesOfTypes(const QString &typeNames, const QList<QUrl> &urls)
{
    const QStringList names = typeNames.split(u';', Qt::SkipEmptyParts);
    QStringList files;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        for (const FileType *type : std::as_const(pAllFileTypes)) {
            // The break lists a path once even when several named types match it. URLs that are
            // not local files were skipped above.
            if (names.contains(type->Name) && type->matches(path)) {
                files.append(path);
                break;
            }
        }
    }
    return files;
}

} // namespace FileTypes
