#pragma once

// When the desktop's requests (a file that a later start hands over, a
// request to show the program) may run on the main thread. They wait until
// the settings have been read, while a modal window is open and while a
// handler is at work, so that none runs inside another: a message keeps its
// text, and an export writes the list that stood when it began. The update
// check's wait lets them run as the event loop does. Once the program quits,
// none runs any more.
class RequestGate
{
public:
    enum class State
    {
        Starting, // the settings are not read yet
        Open,
        Closing, // the program quits
    };

    State state() const { return m_state; }
    // The settings have been read.
    void open();
    // The program quits; the gate stays closed.
    void close() { m_state = State::Closing; }

    // Around each event that the main thread handles, one inside the other.
    void enterHandler() { ++m_handling; }
    // True when the handler that held the requests back has ended now.
    bool leaveHandler() { return --m_handling == m_requestDepth; }

    // While it lives, requests run inside the handler at work (the update
    // check's wait) as they do from the event loop.
    class Wait
    {
    public:
        explicit Wait(RequestGate &gate);
        ~Wait();
        Wait(const Wait &) = delete;
        Wait &operator=(const Wait &) = delete;

    private:
        RequestGate &m_gate;
        int m_before;
    };

    // Whether a request may run now, the event that brought it being handled.
    bool mayRun(bool modalWindowOpen) const;

private:
    State m_state = State::Starting;
    // How many events the main thread is handling, one inside the other.
    int m_handling = 0;
    // The depth of m_handling at which requests run: 0, the event loop with
    // no handler at work, except during a Wait.
    int m_requestDepth = 0;
};
