#pragma once

#include <cstddef>
#include <cstring>

// A byte buffer in anonymous memory of its own, for the reader's large
// buffers: reserved once from an upper bound, so that nothing is copied while
// it fills; untouched room costs no memory, and growing past the bound remaps
// the pages instead of copying them.
class PageBuffer
{
public:
    explicit PageBuffer(size_t capacity);
    ~PageBuffer();
    PageBuffer(PageBuffer &&other) noexcept;
    PageBuffer(const PageBuffer &) = delete;
    PageBuffer &operator=(const PageBuffer &) = delete;

    char *data() { return m_data; }
    const char *data() const { return m_data; }
    size_t size() const { return m_size; }

    // Room for `count` more bytes at the end, which become part of the buffer.
    char *extend(size_t count)
    {
        if (count > m_capacity - m_size)
            grow(count);
        char *const at = m_data + m_size;
        m_size += count;
        return at;
    }
    void append(const char *bytes, size_t count)
    {
        if (count > 0)
            std::memcpy(extend(count), bytes, count);
    }
    void truncate(size_t size) { m_size = size < m_size ? size : m_size; }

private:
    void reserve(size_t capacity);
    void grow(size_t count);

    char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
