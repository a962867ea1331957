// A small JSON writer for the runner's dumps: one object per line, keys in the order written.
#pragma once

#include <charconv>
#include <cstdio>
#include <cmath>
#include <string>
#include <string_view>

namespace platform {

// Builds JSON text by appending, with one flag deciding where commas go. m_first is true right
// after an opening bracket or a key, and whatever is written next clears it, so a later sibling
// gets a comma: Begin('{'), Field("a", 1), Field("b", 2), End('}') yields {"a":1,"b":2}. Brackets
// are not matched, so callers pair Begin() and End() themselves.
class Json {
public:
    Json& Begin(char bracket) {
        Comma();
        m_out += bracket;
        m_first = true;
        return *this;
    }
    Json& End(char bracket) {
        m_out += bracket;
        // The closed container was itself a value, so a sibling after it needs a comma even when
        // the container was empty.
        m_first = false;
        return *this;
    }
    Json& Key(std::string_view key) {
        Comma();
        String(key);
        m_out += ':';
        m_first = true; // the value follows without a comma
        return *this;
    }
    Json& Value(double v) {
        Comma();
        if (!std::isfinite(v)) {
            m_out += "null";
        } else {
            char buf[32];
            // The shortest text that reads back as the same double: 3.0 becomes 3, and 0.1 stays
            // 0.1.
            auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
            m_out.append(buf, end);
        }
        return *this;
    }
    Json& Value(int v) { return Value(static_cast<double>(v)); }
    Json& Value(bool v) {
        Comma();
        m_out += v ? "true" : "false";
        return *this;
    }
    Json& Value(std::string_view s) {
        Comma();
        String(s);
        return *this;
    }
    // Without this overload a string literal would convert to bool and be written as true.
    Json& Value(const char* s) { return Value(std::string_view(s)); }
    template <class T>
    Json& Field(std::string_view key, T v) {
        Key(key);
        return Value(v);
    }
    const std::string& Text() const { return m_out; }

private:
    void Comma() {
        if (!m_first && !m_out.empty()) m_out += ',';
        m_first = false;
    }
    void String(std::string_view s) {
        m_out += '"';
        // Unsigned, so UTF-8 bytes from 0x80 up do not turn negative and fall into the control
        // character branch.
        for (unsigned char c : s) {
            switch (c) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            case '\n': m_out += "\\n"; break;
            case '\t': m_out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    m_out += buf;
                } else {
                    m_out += static_cast<char>(c);
                }
            }
        }
        m_out += '"';
    }
    std::string m_out;
    bool m_first = true;
};

} // namespace platform
