#pragma once

class AppContext;
class QAbstractItemModel;
class QWidget;

// "Export to CSV...": asks for the file in the save dialog over `parent`,
// writes the headings and rows of `list` as shown, and tells the outcome.
void exportListToCsv(AppContext &app, const QAbstractItemModel &list, QWidget *parent);
