#include "PageBuffer.h"

#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

size_t pageRounded(size_t size)
{
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    return (size + page - 1) / page * page;
}

} // namespace

PageBuffer::PageBuffer(size_t capacity)
{
    reserve(capacity);
}

PageBuffer::~PageBuffer()
{
    if (m_data)
        ::munmap(m_data, m_capacity);
}

PageBuffer::PageBuffer(PageBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0))
{}

void PageBuffer::grow(size_t count)
{
    reserve(m_size + count > 2 * m_capacity ? m_size + count : 2 * m_capacity);
}

void PageBuffer::reserve(size_t capacity)
{
    capacity = pageRounded(capacity > 0 ? capacity : 1);
    if (capacity <= m_capacity)
        return;
    void *const memory = m_data ? ::mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE)
                                : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    m_data = static_cast<char *>(memory);
    m_capacity = capacity;
}
