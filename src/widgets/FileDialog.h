#pragma once

#include <QFileDialog>

// The program's open and save dialogs: Qt's own dialog (the same on every
// desktop, and drivable by tests), modal to `parent`, opened on the Desktop
// folder or on the home folder when there is none.
class FileDialog : public QFileDialog
{
public:
    FileDialog(QWidget *parent, const QString &title);

    // Hides the dialog and has the window below drawn again at once, so that
    // the dialog is off the screen before long work starts.
    void clearAway();
};
