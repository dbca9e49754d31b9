#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// Answers modal windows from inside their own event loops. While it lives it
// looks at the active modal window every few milliseconds and hands each
// window of type W that shows to `answer`; a window is answered once, by
// whichever watch sees it first. With `Once` it stops after the first. It
// looks again and again rather than once, because a window may open only
// after an event loop of its own has run (the keyring's, the update check's).
// A window still open some seconds after its answer ended (a failed check, or
// a window that does not close) is closed and counted, so that the test goes
// on.
template <class W = QWidget> class ModalWatch
{
public:
    enum Count
    {
        Once,
        Every
    };
    static constexpr int closeLeftOpenMs = 5000;

    explicit ModalWatch(std::function<void(W *)> answer, Count count = Once)
        : m_answer(std::move(answer)), m_count(count)
    {
        QTimer::singleShot(0, &m_context, [this] { look(); });
    }
    ModalWatch(const ModalWatch &) = delete;
    ModalWatch &operator=(const ModalWatch &) = delete;

    // The windows answered so far.
    int seen() const { return m_seen; }
    // Of those, the ones that the watch had to close.
    int leftOpen() const { return m_leftOpen; }

private:
    void look()
    {
        if (m_count == Once && m_seen > 0)
            return;
        // The next look is booked first: an answer may open another window
        // modally before it returns.
        QTimer::singleShot(5, &m_context, [this] { look(); });
        QPointer<W> window = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!window || !window->isVisible() || window->property(answeredMark).toBool())
            return;
        window->setProperty(answeredMark, true);
        ++m_seen;
        m_answer(window);
        // Counted from the answer's end: an answer may work in the window for
        // long, opening further windows on the way.
        QTimer::singleShot(closeLeftOpenMs, &m_context, [this, window] {
            if (window && window->isVisible()) {
                ++m_leftOpen;
                window->close();
            }
        });
    }

    // Marks a window as answered for every watch, so that a watch started
    // inside an answer leaves the window it works in alone.
    static constexpr char answeredMark[] = "modalWatchAnswered";

    std::function<void(W *)> m_answer;
    Count m_count;
    QObject m_context; // ends the pending looks with the watch
    int m_seen = 0;
    int m_leftOpen = 0;
};
