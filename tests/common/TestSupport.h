#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <functional>

namespace TestSupport {

// The folder of shared real-world material beside the checkout, or the empty
// text when it is absent (a plain clone): callers QSKIP then.
QString sharedDir();

// A calendar of `count` events, on 11, 12, ... January 2024 at 09:00, whose
// summaries are `summary` and their number: "event 1", "event 2", ...
QByteArray numberedEvents(int count, const QByteArray &summary = "event");

// Writes `content` to `path`, creating its folder; fails the test on error.
void writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);
// Makes `path` a file of `size` zero bytes that takes no room on the disk.
void writeSparseFile(const QString &path, qint64 size);

// Runs this test program again as a second process with `arguments` in
// `environment`; each time that it waits in pauseChild(), `atPause` runs and
// the process goes on. Returns what it printed; when it did not end normally
// within a minute, says so.
QString runChild(const QStringList &arguments, const QProcessEnvironment &environment,
                 const std::function<void()> &atPause = {});
// In the process that runChild runs: waits until runChild lets it go on.
void pauseChild();

// Lets this process take no more than `headroom` bytes of address space
// beyond what it has now; false when the limit could not be set. For a child
// process: the limit holds until the process ends. Callers skip under
// AddressSanitizer (SKIP_UNDER_ADDRESS_SANITIZER).
bool limitAddressSpace(quint64 headroom);

// The same limit within this process while the object lives: an allocation
// beyond it fails at once, as on a machine without the memory, where without
// it the system would promise the memory and only touching it would fail.
// Only the soft limit is lowered, so that the one before comes back.
class AddressSpaceCap
{
public:
    explicit AddressSpaceCap(quint64 headroom);
    ~AddressSpaceCap();
    AddressSpaceCap(const AddressSpaceCap &) = delete;
    AddressSpaceCap &operator=(const AddressSpaceCap &) = delete;

    // False when the limit could not be set.
    bool isSet() const { return m_set; }

private:
    quint64 m_before = 0;
    bool m_set = false;
};

// Has the system refuse every thread that this process starts from now on,
// as it does to a user at the limit of processes or where a thread's stack
// finds no room; processes still start. False when that could not be set.
bool refuseNewThreads();

// Takes from this process the right to read and search files whatever their
// permissions, which root has: a file without read permission then fails
// to open as it does for any other user. False when it could not be taken.
bool dropFileAccessOverride();

} // namespace TestSupport

// AddressSanitizer cannot run under a cap on the address space: it cannot
// reserve its shadow memory, and its allocator aborts where std::bad_alloc
// would be thrown. Tests that set such a cap skip in a build with it.
#if defined(__SANITIZE_ADDRESS__)
#define ORVANEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANEL_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef ORVANEL_ADDRESS_SANITIZER
#define SKIP_UNDER_ADDRESS_SANITIZER()                                                             \
    QSKIP("AddressSanitizer cannot run under a cap on the address space (RLIMIT_AS)")
#else
#define SKIP_UNDER_ADDRESS_SANITIZER()
#endif

#define SKIP_WITHOUT_SHARED(dir)                                                                   \
    const QString dir = TestSupport::sharedDir();                                                  \
    if (dir.isEmpty())                                                                             \
        QSKIP("../shared is not beside this checkout: real-world calendars are not available");
