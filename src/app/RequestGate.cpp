#include "RequestGate.h"

void RequestGate::open()
{
    if (m_state == State::Starting)
        m_state = State::Open;
}

RequestGate::Wait::Wait(RequestGate &gate) : m_gate(gate), m_before(gate.m_requestDepth)
{
    m_gate.m_requestDepth = m_gate.m_handling;
}

RequestGate::Wait::~Wait()
{
    m_gate.m_requestDepth = m_before;
}

bool RequestGate::mayRun(bool modalWindowOpen) const
{
    // One level more than m_requestDepth: the event that brought the request.
    return m_state == State::Open && !modalWindowOpen && m_handling <= m_requestDepth + 1;
}
