#include "MySqlStatement.h"

#include "MySqlConnection.h"
#include "MySqlFloatText.h"
#include "Utf8Text.h"

#include <algorithm>
#include <mysql.h>

static_assert(sizeof(my_bool) == sizeof(char));

namespace {

// Why a list of values was not run: the markers and the values differ in number.
QString valueCountRefusal(qsizetype markers, qsizetype values)
{
    return QStringLiteral("The statement was not run: it has ") +
           (markers == 1 ? QStringLiteral("1 marker \"?\" for a value")
                         : QStringLiteral("%1 markers \"?\" for values").arg(markers)) +
           QStringLiteral(", and ") +
           (values == 1 ? QStringLiteral("1 value was given.")
                        : QStringLiteral("%1 values were given.").arg(values));
}

// The decimals of a FLOAT or DOUBLE whose type fixes none.
constexpr unsigned int floatingDecimals = 31;
// The widest text that the client library writes for a FLOAT or DOUBLE; it
// writes one to the width of the room it gets, so that less cuts its digits.
constexpr unsigned long floatTextWidth = 299;
// The widest text of an integer ("-9223372036854775808", "18446744073709551615")
// and the widest display width that ZEROFILL pads one to.
constexpr unsigned long integerTextWidth = 20;
constexpr unsigned long zerofillWidth = 255;
// A length that no fetch writes: the field's text was not written.
constexpr unsigned long unwritten = ~0ul;

// Room for a field's longest text in the result: a text, date or decimal as
// storing the result told it, never by its column's declared length (4 GiB
// for a LONGTEXT); an integer or floating-point number by the widest text of
// its type, since the longest that storing tells may be a digit short (a
// BIGINT ZEROFILL's largest values).
unsigned long textRoom(const MYSQL_FIELD &field)
{
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return std::max(
                   {field.max_length, std::min(field.length, zerofillWidth), integerTextWidth}) +
               1;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return std::max(field.max_length, floatTextWidth) + 1;
    default:
        return field.max_length + 1;
    }
}

// Why the field `name` of row `row` has no text.
QString unreadable(const QString &name, qsizetype row)
{
    return QStringLiteral("The value of \"%1\" in row %2 of the result could not be read as text.")
        .arg(name)
        .arg(row);
}

} // namespace

void MySqlStatement::Buffers::reset(qsizetype count)
{
    binds.assign(size_t(count), MYSQL_BIND{});
    data.resize(count);
    lengths.assign(size_t(count), 0);
    nulls.assign(size_t(count), 0);
}

MySqlStatement::MySqlStatement(MySqlConnection &connection)
    : m_statement(mysql_stmt_init(connection.handle()))
{
    if (!m_statement) {
        m_error = utf8Text(mysql_error(connection.handle()));
        return;
    }
    // Storing a result then tells each field's longest value.
    const my_bool updateMaxLength = 1;
    mysql_stmt_attr_set(m_statement, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength);
}

MySqlStatement::~MySqlStatement()
{
    if (m_statement)
        mysql_stmt_close(m_statement);
}

bool MySqlStatement::failed()
{
    m_error = utf8Text(mysql_stmt_error(m_statement));
    m_errorCode = mysql_stmt_errno(m_statement);
    return false;
}

bool MySqlStatement::prepare(const QString &sql)
{
    if (!m_statement)
        return false;
    m_error.clear();
    m_errorCode = 0;
    const QByteArray text = sql.toUtf8();
    return mysql_stmt_prepare(m_statement, text.constData(), text.size()) == 0 || failed();
}

bool MySqlStatement::execute(const QVariantList &values)
{
    if (!m_statement)
        return false;
    m_error.clear();
    m_errorCode = 0;
    m_names.clear();
    m_row.clear();
    m_rowNumber = 0;
    return bindValues(values) && (mysql_stmt_execute(m_statement) == 0 || failed()) && bindResult();
}

bool MySqlStatement::bindValues(const QVariantList &values)
{
    const qsizetype markers = qsizetype(mysql_stmt_param_count(m_statement));
    if (values.size() != markers) {
        m_error = valueCountRefusal(markers, values.size());
        return false;
    }
    if (markers == 0)
        return true;
    m_values.reset(markers);
    for (qsizetype i = 0; i < markers; ++i) {
        MYSQL_BIND &bind = m_values.binds[size_t(i)];
        if (values[i].isNull()) {
            bind.buffer_type = MYSQL_TYPE_NULL;
            continue;
        }
        QByteArray &data = m_values.data[i];
        data = values[i].toString().toUtf8();
        m_values.lengths[size_t(i)] = data.size();
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = data.data();
        bind.buffer_length = data.size();
        bind.length = &m_values.lengths[size_t(i)];
    }
    return mysql_stmt_bind_param(m_statement, m_values.binds.data()) == 0 || failed();
}

bool MySqlStatement::bindResult()
{
    const unsigned int count = mysql_stmt_field_count(m_statement);
    if (count == 0)
        return true;
    // The rows come along at once, so that the connection is free for the
    // next statement whether they are read or not.
    if (mysql_stmt_store_result(m_statement) != 0)
        return failed();
    MYSQL_RES *metadata = mysql_stmt_result_metadata(m_statement);
    if (!metadata)
        return failed();
    // Every field as text, with room for its longest value.
    m_fields.reset(count);
    m_floatFields.assign(count, std::nullopt);
    for (unsigned int i = 0; i < count; ++i) {
        const MYSQL_FIELD &field = *mysql_fetch_field_direct(metadata, i);
        m_names.append(utf8Text(field.name));
        if (field.type == MYSQL_TYPE_FLOAT || field.type == MYSQL_TYPE_DOUBLE) {
            m_floatFields[i] = FloatField{field.type == MYSQL_TYPE_FLOAT,
                                          field.decimals < floatingDecimals
                                              ? std::optional<int>(int(field.decimals))
                                              : std::nullopt};
        }
        QByteArray &data = m_fields.data[i];
        data.resize(qsizetype(textRoom(field)));
        MYSQL_BIND &bind = m_fields.binds[i];
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = data.data();
        bind.buffer_length = data.size();
        bind.length = &m_fields.lengths[i];
        bind.is_null = &m_fields.nulls[i];
    }
    mysql_free_result(metadata);
    return mysql_stmt_bind_result(m_statement, m_fields.binds.data()) == 0 || failed();
}

int MySqlStatement::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool MySqlStatement::next()
{
    m_row.clear();
    if (m_names.isEmpty())
        return false;
    // A field whose conversion writes nothing keeps its length from the row
    // before, and so its text: never taken for this row's.
    std::fill(m_fields.lengths.begin(), m_fields.lengths.end(), unwritten);
    switch (mysql_stmt_fetch(m_statement)) {
    case 0:
        break;
    case MYSQL_NO_DATA:
        return false;
    case MYSQL_DATA_TRUNCATED:
        // Never a cut value in place of the whole one.
        m_error = QStringLiteral("A value of the result came back cut short.");
        return false;
    default:
        return failed();
    }
    ++m_rowNumber;
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (m_fields.nulls[size_t(i)]) {
            m_row.append(std::nullopt);
            continue;
        }
        if (m_fields.lengths[size_t(i)] == unwritten && !makeText(int(i))) {
            m_row.clear();
            return false;
        }
        m_row.append(
            QByteArrayView(m_fields.data[i].constData(), qsizetype(m_fields.lengths[size_t(i)])));
    }
    return true;
}

bool MySqlStatement::makeText(int field)
{
    // The client library writes no FLOAT or DOUBLE whose text is wider than
    // its ZEROFILL column's display width, which the server then leaves
    // unpadded: the text is made from the value, as the server writes it.
    const std::optional<FloatField> &floatField = m_floatFields[size_t(field)];
    QByteArray &data = m_fields.data[field];
    if (floatField) {
        double value = 0;
        MYSQL_BIND bind{};
        bind.buffer_type = MYSQL_TYPE_DOUBLE;
        bind.buffer = &value;
        if (mysql_stmt_fetch_column(m_statement, &bind, unsigned(field), 0) != 0)
            return failed();
        const QByteArray text = mySqlFloatText(value, floatField->isFloat, floatField->decimals);
        if (text.size() <= data.size()) {
            std::copy(text.begin(), text.end(), data.begin());
            m_fields.lengths[size_t(field)] = text.size();
            return true;
        }
    }
    m_error = unreadable(m_names[field], m_rowNumber);
    return false;
}

QString MySqlStatement::text(int field) const
{
    const std::optional<QByteArrayView> value = m_row.value(field);
    if (!value)
        return {};
    return value->isEmpty() ? QStringLiteral("") : utf8Text(*value);
}

bool MySqlStatement::isUtf8(int field) const
{
    const std::optional<QByteArrayView> value = m_row.value(field);
    return !value || value->isValidUtf8();
}
