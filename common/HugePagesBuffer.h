#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include "common/HugePages.h"

namespace glyphwell {

// A large text written front to back whose final length is known only at the end: its
// pages are reserved for the most it can hold, only the written ones become memory, and the
// unused end is given back without moving the text (which a std::string cannot do).
class PageBuffer {
public:
    PageBuffer() = default;
    explicit PageBuffer(std::size_t capacity)
        : data_(static_cast<char*>(ReservePages(capacity))),
          reserved_(capacity),
          capacity_(capacity) {}
    ~PageBuffer() { Reset(); }

    PageBuffer(PageBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          reserved_(std::exchange(other.reserved_, 0)),
          capacity_(std::exchange(other.capacity_, 0)),
          size_(std::exchange(other.size_, 0)) {}
    PageBuffer& operator=(PageBuffer&& other) noexcept {
        if (this != &other) {
            Reset();
            data_ = std::exchange(other.data_, nullptr);
            reserved_ = std::exchange(other.reserved_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    std::string_view View() const { return {data_, size_}; }
    operator std::string_view() const { return View(); }

    // The text is the first size bytes; the pages past them go back to the system.
    void Finish(std::size_t size) {
        size_ = size;
        capacity_ = size;
        if (data_ != nullptr) {
            reserved_ = ShrinkPages(data_, reserved_, size);
        }
    }

private:
    void Reset() noexcept {
        if (data_ != nullptr) {
            ReleasePages(data_, reserved_);
        }
        data_ = nullptr;
        reserved_ = capacity_ = size_ = 0;
    }

    char* data_ = nullptr;
    std::size_t reserved_ = 0;  // what ReleasePages needs
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

}  // namespace glyphwell
