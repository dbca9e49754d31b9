#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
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
    // order: each a text, or a null QVariant for NULL. Another number of
    // values than of markers is refused, and nothing runs.
    bool execute(const QVariantList &values = {});

    // After an execution that returned rows: the index of the result's field
    // of that name (letter case ignored, as the server takes names), or -1.
    int fieldIndex(const QString &name) const;
    // Steps to the result's next row; false at its end or on a failure
    // (then errorText() says why).
    bool next();
    // A field of the current row whole, as the server writes it whatever its
    // type ("9.99", "00042", a BIT's bytes); NULL as a null QString.
    QString text(int field) const;
    // Whether that field is UTF-8 text, which text() gives back unchanged; a
    // BINARY, BIT or BLOB value may hold other bytes. True for NULL.
    bool isUtf8(int field) const;

    // The client's or server's message when the last prepare, execution or
    // fetch failed, and its number (0 for a refusal of the program's own);
    // empty after a success.
    const QString &errorText() const { return m_error; }
    unsigned int errorCode() const { return m_errorCode; }

private:
    // What the client library reads or writes, one entry per marker or field.
    struct Buffers
    {
        std::vector<st_mysql_bind> binds;
        QList<QByteArray> data;
        std::vector<unsigned long> lengths;
        std::vector<char> nulls;

        void reset(qsizetype count);
    };

    bool failed();
    bool bindValues(const QVariantList &values);
    bool bindResult();
    // Writes the text of field `field` of the current row into its buffer
    // where the client library wrote none; false when it cannot.
    bool makeText(int field);

    st_mysql_stmt *m_statement = nullptr;
    QString m_error;
    unsigned int m_errorCode = 0;
    // The values and the fields apart: the client library keeps pointing at
    // the values bound last until others are bound.
    Buffers m_values;
    Buffers m_fields;
    QStringList m_names;
    // Of each field that is a FLOAT or DOUBLE: whether a FLOAT, and its fixed
    // decimals, if any. Its text is made from its value where the client
    // library writes none.
    struct FloatField
    {
        bool isFloat = false;
        std::optional<int> decimals;
    };
    std::vector<std::optional<FloatField>> m_floatFields;
    // The current row's fields in their buffers; none for NULL.
    QList<std::optional<QByteArrayView>> m_row;
    // The current row's number in the result, from 1.
    qsizetype m_rowNumber = 0;
};
