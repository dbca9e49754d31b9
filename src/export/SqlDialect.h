#pragma once

// How the server of a connection reads the text of a statement, where it
// matters for finding what in a select is code: which executable comments
// ("/*!50700 ... */", "/*M!100100 ... */") it runs and which it skips, and
// where its quoted texts end.
struct SqlDialect
{
    // The server's version as major * 10000 + minor * 100 + patch: 101106
    // for 10.11.6.
    unsigned long version = 0;
    // MariaDB, which runs "/*M!" comments too and skips the "/*!" ones that
    // name a MySQL version from 5.7.0 to 9.99.99; MySQL takes "/*M!" for an
    // ordinary comment.
    bool mariaDb = false;
    // Whether a backslash in a quoted text escapes the character after it:
    // not with NO_BACKSLASH_ESCAPES in the server's sql_mode.
    bool backslashEscapes = true;
};
