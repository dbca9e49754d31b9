#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// An event that another program sends to ask for work: its class and ID codes
// ("aevt"/"odoc" opens documents) and its parameters by keyword, of which the
// program reads lists of files ("----", the direct object).
class AppleEvent
{
public:
    AppleEvent() = default;
    AppleEvent(QString eventClass, QString eventID)
        : m_class(std::move(eventClass)), m_id(std::move(eventID))
    {}

    const QString &eventClass() const { return m_class; }
    const QString &eventID() const { return m_id; }

    void setDescListParam(const QString &keyword, const QStringList &files)
    {
        m_lists.insert(keyword, files);
    }
    // The list of files under `keyword`, or none when the event has no such parameter.
    std::optional<QStringList> DescListParam(const QString &keyword) const
    {
        const auto found = m_lists.constFind(keyword);
        if (found == m_lists.cend())
            return std::nullopt;
        return *found;
    }

private:
    QString m_class;
    QString m_id;
    QHash<QString, QStringList> m_lists;
};
