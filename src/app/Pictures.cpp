#include "Pictures.h"

QPixmap StoredPicture::get()
{
    if (m_holder.isNull())
        m_holder.load(QStringLiteral(":/pictures/%1.png").arg(m_name));
    return m_holder;
}

QPixmap icon()
{
    static StoredPicture picture(QStringLiteral("icon"));
    return picture.get();
}

QPixmap iconklein()
{
    static StoredPicture picture(QStringLiteral("iconklein"));
    return picture.get();
}
