#pragma once

#include <QPixmap>
#include <QString>

// A picture stored with the program, loaded by name on first use and kept
// once it loaded; a load that gave nothing is tried again at the next use.
class StoredPicture
{
public:
    explicit StoredPicture(QString name) : m_name(std::move(name)) {}
    QPixmap get();

private:
    QString m_name;
    QPixmap m_holder;
};

// The program's icon (128 x 128) and its small icon (64 x 64).
QPixmap icon();
QPixmap iconklein();
