// A zero-terminated text in a fixed array of N characters: at most N - 1
// characters of text, and nothing is ever written past the array.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

template <std::size_t N> class FixedText {
    static_assert(N >= 1, "a field needs room for its terminator");

public:
    static constexpr std::size_t Capacity = N - 1;

    FixedText() = default;
    FixedText(std::string_view text) { Assign(text); }

    FixedText& operator=(std::string_view text)
    {
        Assign(text);
        return *this;
    }
    FixedText& operator=(const char* text) { return *this = std::string_view(text ? text : ""); }

    // Copies as much of other as fits, looking for its end only as far as that.
    template <std::size_t M> FixedText& operator=(const FixedText<M>& other)
    {
        std::size_t length = ::strnlen(other.c_str(), Capacity < M ? Capacity : M - 1);
        if (length > 0)
            std::memmove(chars, other.c_str(), length);
        chars[length] = '\0';
        return *this;
    }

    // Copies as much of text as fits; a zero byte inside text ends it.
    void Assign(std::string_view text)
    {
        std::size_t length = Clip(text);
        if (length > 0)
            std::memmove(chars, text.data(), length);
        chars[length] = '\0';
    }

    // Appends as much of text as still fits.
    void Append(std::string_view text)
    {
        std::size_t used = size();
        std::size_t room = Capacity - used;
        std::size_t length = Clip(text);
        if (length > room)
            length = room;
        if (length > 0)
            std::memmove(chars + used, text.data(), length);
        chars[used + length] = '\0';
    }

    // Fills the whole array with zeros, as the records expect of an emptied field.
    void Clear() { std::memset(chars, 0, N); }

    const char* c_str() const { return chars; }
    char* data() { return chars; }
    std::size_t size() const { return std::strlen(chars); }
    bool empty() const { return chars[0] == '\0'; }
    std::string_view view() const { return std::string_view(chars, size()); }
    operator std::string_view() const { return view(); }

    char& operator[](std::size_t i) { return chars[i]; }
    char operator[](std::size_t i) const { return chars[i]; }

    // Compares without measuring the text first: the lines of a file are compared
    // with short tags many millions of times.
    friend bool operator==(const FixedText& a, std::string_view b)
    {
        if (b.size() > Capacity)
            return false;
        for (std::size_t i = 0; i < b.size(); ++i) {
            if (a.chars[i] != b[i] || a.chars[i] == '\0')
                return false;
        }
        return a.chars[b.size()] == '\0';
    }
    template <std::size_t M> friend bool operator==(const FixedText& a, const FixedText<M>& b)
    {
        return a.view() == b.view();
    }

private:
    static std::size_t Clip(std::string_view text)
    {
        std::size_t length = text.size() < Capacity ? text.size() : Capacity;
        if (length == 0)
            return 0; // an empty view may have no data at all
        const void* zero = std::memchr(text.data(), '\0', length);
        return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()) : length;
    }

    char chars[N] = {};
};
