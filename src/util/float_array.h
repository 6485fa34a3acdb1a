// A growable array of floats for the batches. Unlike std::vector it never
// value-initialises the room it grows into, so a run of quads can take room
// for its worst case and write through plain pointers without zero-filling
// it first. Storage only grows: clear() and truncate() keep it.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>

namespace glsurface {

class FloatArray {
public:
    FloatArray() = default;
    FloatArray(const FloatArray&) = delete;
    FloatArray& operator=(const FloatArray&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }
    float* data() { return data_.get(); }
    const float* data() const { return data_.get(); }
    float& operator[](std::size_t i) { return data_[i]; }
    const float& operator[](std::size_t i) const { return data_[i]; }
    const float* begin() const { return data_.get(); }
    const float* end() const { return data_.get() + size_; }

    void clear() { size_ = 0; }

    // Drops floats from the end so that `n` (at most size()) remain.
    void truncate(std::size_t n) {
        if (n < size_) size_ = n;
    }

    // Grows by `n` floats and returns where they start; they hold whatever the
    // storage held until the caller writes them.
    float* extend(std::size_t n) {
        if (n > capacity_ - size_) grow(n);
        float* at = data_.get() + size_;
        size_ += n;
        return at;
    }

    void append(const float* values, std::size_t n) {
        if (n != 0) std::memcpy(extend(n), values, n * sizeof(float));
    }
    void append(std::initializer_list<float> values) { append(values.begin(), values.size()); }

private:
    void grow(std::size_t n) {
        constexpr std::size_t kMax = static_cast<std::size_t>(-1) / (2 * sizeof(float));
        if (n > kMax - size_) throw std::length_error("vector too long");
        std::size_t wanted = capacity_ * 2;
        if (wanted < size_ + n) wanted = size_ + n;
        if (wanted < 64) wanted = 64;
        std::unique_ptr<float[]> bigger(new float[wanted]);
        if (size_ != 0) std::memcpy(bigger.get(), data_.get(), size_ * sizeof(float));
        data_ = std::move(bigger);
        capacity_ = wanted;
    }

    std::unique_ptr<float[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace glsurface
