#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

class MySqlConnection;
struct st_mysql_bind;
struct st_mysql_stmt;

// A prepared statement of the MySQL client library on a step's connection.
// Its text reaches the server exactly as written, quotes, backslashes,
// comments, ":name" and all; the values travel apart from it, one bound to
// each "?" marker. Executing it again sends nothing but the new values: one
// round trip per execution. Destroy it before its connection.
class MySqlStatement
{
public:
    explicit MySqlStatement(MySqlConnection &connection);
    ~MySqlStatement();
    MySqlStatement(const MySqlStatement &) = delete;
    MySqlStatement &operator=(const MySqlStatement &) = delete;

    bool prepare(const QString &sql);
    // Runs the prepared statement with `values` bound to its markers in their
    // order: each a text, or a null QVariant for NULL. When the statement has
    // another number of markers, nothing is bound and the client refuses it.
    bool execute(const QVariantList &values = {});

    // After an execution that returned rows: the index of the result's field
    // of that name (letter case ignored, as the server takes names), or -1.
    int fieldIndex(const QString &name) const;
    // Steps to the result's next row; false at its end or on a failure
    // (then errorText() says why).
    bool next();
    // A field of the current row as the server's text; NULL as a null QString.
    QString text(int field) const { return m_row.value(field); }

    // The client's or server's message for the last failed step, and its number.
    const QString &errorText() const { return m_error; }
    unsigned int errorCode() const { return m_errorCode; }

private:
    bool failed();

    st_mysql_stmt *m_statement = nullptr;
    QString m_error;
    unsigned int m_errorCode = 0;
    // What the client library reads while it executes or fetches.
    std::vector<st_mysql_bind> m_binds;
    QList<QByteArray> m_buffers;
    std::vector<unsigned long> m_lengths;
    std::vector<char> m_nulls;
    QStringList m_fields;
    QStringList m_row;
};
