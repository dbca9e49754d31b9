#include "MySqlStatement.h"

#include "MySqlConnection.h"

#include <cstring>
#include <mysql.h>

MySqlStatement::MySqlStatement(MySqlConnection &connection)
    : m_statement(mysql_stmt_init(connection.handle()))
{
    if (!m_statement)
        m_error = QString::fromUtf8(mysql_error(connection.handle()));
}

MySqlStatement::~MySqlStatement()
{
    if (m_statement)
        mysql_stmt_close(m_statement);
}

bool MySqlStatement::failed()
{
    m_error = QString::fromUtf8(mysql_stmt_error(m_statement));
    m_errorCode = mysql_stmt_errno(m_statement);
    return false;
}

bool MySqlStatement::prepare(const QString &sql)
{
    if (!m_statement)
        return false;
    const QByteArray text = sql.toUtf8();
    return mysql_stmt_prepare(m_statement, text.constData(), text.size()) == 0 || failed();
}

bool MySqlStatement::execute(const QVariantList &values)
{
    if (!m_statement)
        return false;
    m_fields.clear();
    m_row.clear();
    const qsizetype count = values.size();
    if (count > 0 && qsizetype(mysql_stmt_param_count(m_statement)) == count) {
        m_binds.assign(count, MYSQL_BIND{});
        m_buffers.resize(count);
        m_lengths.resize(count);
        for (qsizetype i = 0; i < count; ++i) {
            MYSQL_BIND &bind = m_binds[i];
            if (values[i].isNull()) {
                bind.buffer_type = MYSQL_TYPE_NULL;
                continue;
            }
            m_buffers[i] = values[i].toString().toUtf8();
            m_lengths[i] = m_buffers[i].size();
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = m_buffers[i].data();
            bind.buffer_length = m_lengths[i];
            bind.length = &m_lengths[i];
        }
        if (mysql_stmt_bind_param(m_statement, m_binds.data()) != 0)
            return failed();
    }
    if (mysql_stmt_execute(m_statement) != 0)
        return failed();

    MYSQL_RES *metadata = mysql_stmt_result_metadata(m_statement);
    if (!metadata)
        return true;
    const unsigned int fields = mysql_num_fields(metadata);
    for (unsigned int i = 0; i < fields; ++i)
        m_fields.append(QString::fromUtf8(mysql_fetch_field_direct(metadata, i)->name));
    mysql_free_result(metadata);
    // Every field as text; next() learns each one's length first.
    m_binds.assign(fields, MYSQL_BIND{});
    m_buffers.resize(fields);
    m_lengths.assign(fields, 0);
    m_nulls.assign(fields, 0);
    for (unsigned int i = 0; i < fields; ++i) {
        m_binds[i].buffer_type = MYSQL_TYPE_STRING;
        m_binds[i].length = &m_lengths[i];
        m_binds[i].is_null = &m_nulls[i];
    }
    // The rows come along at once, so that the connection is free for the
    // next statement whether they are read or not.
    return (mysql_stmt_bind_result(m_statement, m_binds.data()) == 0 &&
            mysql_stmt_store_result(m_statement) == 0) ||
           failed();
}

int MySqlStatement::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool MySqlStatement::next()
{
    m_row.clear();
    if (m_fields.isEmpty())
        return false;
    const int fetched = mysql_stmt_fetch(m_statement);
    if (fetched == MYSQL_NO_DATA)
        return false;
    if (fetched != 0 && fetched != MYSQL_DATA_TRUNCATED)
        return failed();
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_nulls[i]) {
            m_row.append(QString());
            continue;
        }
        QByteArray &buffer = m_buffers[i];
        buffer.resize(qsizetype(m_lengths[i]));
        MYSQL_BIND bind{};
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = buffer.data();
        bind.buffer_length = buffer.size();
        if (!buffer.isEmpty() && mysql_stmt_fetch_column(m_statement, &bind, unsigned(i), 0) != 0)
            return failed();
        m_row.append(buffer.isEmpty() ? QStringLiteral("") : QString::fromUtf8(buffer));
    }
    return true;
}
