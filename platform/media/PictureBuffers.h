#pragma once
// Memory for pictures made one after another at one size. A picture's buffer comes
// back here when the last image using it is gone, so the next picture is drawn into
// memory that is already mapped: a fresh buffer for a large picture costs its page
// faults every time (about 2 ms for 1080p), and giving it back to the system costs
// every thread of the program a moment too. Buffers of the current size are kept up
// to a count and a number of bytes; images may outlive whoever draws them, so the
// pool lives as long as any of them.
#include <QImage>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

class PictureBuffers {
public:
    explicit PictureBuffers(size_t maxKept, size_t maxKeptBytes = size_t(-1))
        : m_maxKept(maxKept), m_maxKeptBytes(maxKeptBytes) {}
    ~PictureBuffers() {
        for (void* buf : m_free) std::free(buf);
    }
    PictureBuffers(const PictureBuffers&) = delete;
    PictureBuffers& operator=(const PictureBuffers&) = delete;

    // A 64-byte aligned buffer of `bytes` (a multiple of 64), or nullptr.
    static void* take(const std::shared_ptr<PictureBuffers>& pool, size_t bytes) {
        {
            std::lock_guard<std::mutex> lk(pool->m_mutex);
            if (bytes != pool->m_bytes) pool->dropLocked(bytes);
            if (!pool->m_free.empty()) {
                void* buf = pool->m_free.back();
                pool->m_free.pop_back();
                return buf;
            }
        }
        return std::aligned_alloc(64, bytes);
    }
    // An image on a buffer from take(); the buffer comes back when the image's last
    // copy is gone.
    static QImage image(const std::shared_ptr<PictureBuffers>& pool, void* buf, size_t bytes, int w, int h, int stride) {
        auto* loan = new Loan{pool, buf, bytes};
        return QImage(static_cast<uchar*>(buf), w, h, stride, QImage::Format_RGB32, &giveBack, loan);
    }
    // Gives back a buffer from take() that no image uses.
    void put(void* buf, size_t bytes) {
        {
            std::lock_guard<std::mutex> lk(m_mutex);
            if (bytes == m_bytes && m_free.size() < m_maxKept && (m_free.size() + 1) * bytes <= m_maxKeptBytes) {
                m_free.push_back(buf);
                return;
            }
        }
        std::free(buf);
    }
    // Frees the kept buffers (nobody draws pictures for a while).
    void drop() {
        std::lock_guard<std::mutex> lk(m_mutex);
        dropLocked(0);
    }

private:
    struct Loan {
        std::shared_ptr<PictureBuffers> pool;
        void* buf;
        size_t bytes;
    };
    static void giveBack(void* info) {
        std::unique_ptr<Loan> loan(static_cast<Loan*>(info));
        loan->pool->put(loan->buf, loan->bytes);
    }
    void dropLocked(size_t bytes) {
        for (void* buf : m_free) std::free(buf);
        m_free.clear();
        m_bytes = bytes;
    }
    const size_t m_maxKept;
    const size_t m_maxKeptBytes;
    std::mutex m_mutex;
    size_t m_bytes = 0;
    std::vector<void*> m_free;
};
