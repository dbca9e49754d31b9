#pragma once

class AppContext;
class CellPieces;
class QAbstractItemModel;
class QWidget;

// "Export to CSV...": asks for the file in the save dialog over `parent`,
// writes the headings and rows of `list` as shown, each cell's text as
// `cells` hands it out, and tells the outcome.
void exportListToCsv(AppContext &app, const QAbstractItemModel &list, const CellPieces &cells,
                     QWidget *parent);
